#!/usr/bin/env bash
# A backup and a restore from the shell with an instrument on JACK (jackd's dummy driver):
# --receive saves the bank the instrument sends, --send gives it back; the instrument
# heard the request and then the bank, byte for byte, and the file holds what it sent.
#
#   jack_transfer_round_trip.sh PROGRAM PEER   (PEER: the jack_midi_peer test program)
set -uo pipefail
source "$(dirname "$0")/../support/jack_server.sh"
program=$1
peer_program=$2
[[ -x /usr/bin/jackd ]] || { echo "jackd is not installed (Debian jackd2): left out"; exit 77; }

directory=$(mktemp -d)
finish() {
  stop_jack_instrument
  stop_jack_server
  rm -rf "$directory"
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_jack_server "vostrika-commands-$$" || fail "jackd did not come up"
synth="cmdsynth$$"
heard="$directory/synth-heard.bin"
played="$directory/synth-played.bin"
start_jack_instrument "$peer_program" "$synth" "$directory" ||
  fail "the instrument did not join JACK"

printf '"Bank" F0 7D 10 01 F7\r\n' >"$directory/vostrika.drq"
"$program" -C "$directory" --port="jack:$synth" --receive=Bank --idle=1 -o bank.syx \
  </dev/null >"$directory/out" 2>"$directory/err" || fail "the receive ended with $?: $(cat "$directory/err")"
[[ -s $directory/out ]] && fail "the receive wrote on stdout: $(cat "$directory/out")"
cmp "$played" "$directory/bank.syx" || fail "bank.syx holds other bytes than the instrument sent"
[[ $(stat -c %s "$directory/bank.syx") -eq 2272 ]] || fail "bank.syx is not the 2272-byte bank"

"$program" -C "$directory" --port="jack:$synth" --send=bank.syx \
  </dev/null >"$directory/out" 2>"$directory/err" || fail "the send ended with $?: $(cat "$directory/err")"
for _ in $(seq 200); do
  [[ $(stat -c %s "$heard" 2>/dev/null) == $((5 + 2272)) ]] && break
  sleep 0.05
done
{ printf '\xF0\x7D\x10\x01\xF7'; cat "$directory/bank.syx"; } | cmp - "$heard" ||
  fail "the instrument heard other bytes than the request and its bank"
echo PASS
