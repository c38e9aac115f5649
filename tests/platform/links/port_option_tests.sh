#!/usr/bin/env bash
# The built program's --port= refusals and --list-ports, as a user meets them: a port
# that cannot be opened is one line on stderr naming the port and the reason, with exit
# code 2; the port list ends with 0 and shows JACK only while a server runs.
#
#   port_option_tests.sh PROGRAM
set -uo pipefail
source "$(dirname "$0")/../../support/jack_server.sh"
program=$1
scratch=$(mktemp -d)
server=vostrika-options-$$
finish() {
  stop_jack_server
  rm -rf "$scratch"
}
trap finish EXIT
# The refusals below meet no server a user may have running.
export JACK_DEFAULT_SERVER=$server
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# refused PORT LINE: the program refuses PORT with exactly LINE on stderr (LINE ending in
# "*": that beginning, then the system's own reason).
refused() {
  "$program" --port="$1" </dev/null >"$scratch/out" 2>"$scratch/err"
  local code=$? said
  said=$(cat "$scratch/err")
  [[ $code -eq 2 ]] || fail "--port=$1 ended with $code, not 2"
  [[ -s $scratch/out ]] && fail "--port=$1 wrote on stdout: $(cat "$scratch/out")"
  [[ $(wc -l <"$scratch/err") -eq 1 ]] || fail "--port=$1 said more than one line: $said"
  if [[ $2 == *'*' ]]; then
    [[ $said == "${2%\*}"?* ]] || fail "--port=$1 said '$said', not '$2'"
  else
    [[ $said == "$2" ]] || fail "--port=$1 said '$said', not '$2'"
  fi
}

# listed WANTED UNWANTED: --list-ports ends with 0, prints nothing on stderr, shows the
# text WANTED and not UNWANTED.
listed() {
  "$program" --list-ports </dev/null >"$scratch/out" 2>"$scratch/err"
  local code=$?
  [[ $code -eq 0 ]] || fail "--list-ports ended with $code"
  [[ -s $scratch/err ]] && fail "--list-ports wrote on stderr: $(cat "$scratch/err")"
  grep -qF -- "$1" "$scratch/out" || fail "--list-ports does not show '$1': $(cat "$scratch/out")"
  grep -qF -- "$2" "$scratch/out" && fail "--list-ports shows '$2': $(cat "$scratch/out")"
}

refused "hw:0" "vostrika: cannot open MIDI port hw:0: expected hw:CARD,DEVICE or hw:CARD,DEVICE,SUBDEVICE"
refused "hw:99,0" "vostrika: cannot open MIDI port hw:99,0: *"
refused "seq:" "vostrika: cannot open MIDI port seq:: expected seq:CLIENT or seq:CLIENT:PORT"
refused "seq:vostrika-no-such-client" "vostrika: cannot open MIDI port seq:vostrika-no-such-client: *"
refused "jack" "vostrika: cannot open MIDI port jack: the JACK server is not running"
refused "jack:synth" "vostrika: cannot open MIDI port jack:synth: the JACK server is not running"
refused "$scratch/no-such-port" "vostrika: cannot open MIDI port $scratch/no-such-port: No such file or directory"
listed "Built in:" "JACK"

if [[ -x /usr/bin/jackd ]]; then
  start_jack_server "$server" || fail "jackd did not come up"
  refused "jack:vostrika-no-such-peer" \
    "vostrika: cannot open MIDI port jack:vostrika-no-such-peer: no JACK MIDI port matches vostrika-no-such-peer"
  listed "JACK MIDI ports" "vostrika-no-such-peer"
else
  echo "jackd is not installed (Debian jackd2): the checks with a JACK server are left out"
fi
[[ $failures -eq 0 ]] && echo PASS
exit $((failures > 0))
