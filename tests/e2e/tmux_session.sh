# Drives the built program in a real terminal: a private tmux server with an 80x25 window.
# Sourced by the end-to-end tests; each test calls start_program first.
set -euo pipefail

E2E_SOCKET="vostrika-e2e-$$"
E2E_SESSION=e2e
# The program's exit status lands here: tmux does not always reap a pane's process.
E2E_STATUS=$(mktemp -u)

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

stop_terminal() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -f "$E2E_STATUS" "$E2E_TERMINAL.before" "$E2E_TERMINAL.after"
}

# The stand-in instrument (tests/e2e/pty_instrument.py), when a test started one.
E2E_INSTRUMENT=

stop_instrument() {
  [[ -z "$E2E_INSTRUMENT" ]] || kill "$E2E_INSTRUMENT" 2>/dev/null || true
  E2E_INSTRUMENT=
}

cleanup() {
  stop_terminal
  stop_instrument
}

# start_instrument DIRECTORY ARGUMENTS...: a fresh stand-in instrument on a pseudo-terminal
# (any one started before is stopped); `device` becomes the path the program connects to.
start_instrument() {
  start_peer pty_instrument.py "$@"
}

# start_peer SCRIPT DIRECTORY ARGUMENTS...: as start_instrument, the instrument being
# SCRIPT of this folder (pty_instrument.py, flooding_instrument.py).
start_peer() {
  local script=$1 directory=$2
  shift 2
  stop_instrument
  local path_file="$directory/instrument-path"
  : >"$path_file"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/$script" "$@" >"$path_file" &
  E2E_INSTRUMENT=$!
  for _ in $(seq 50); do [[ -s "$path_file" ]] && break; sleep 0.1; done
  device=$(head -n 1 "$path_file")
  [[ -n "$device" ]] || fail "the instrument did not start"
}

# pass_about_box: waits for the start-up about box, takes it away with a key, and waits
# for the menu with its status line.
pass_about_box() {
  wait_for "MIDI <-- Beta 18-04-91 --> MS-DOS"
  send_keys Escape
  wait_for "Bufferstatus: <EMPTY>"
}

# new_terminal: the next start_program gets a server of its own.
new_terminal() {
  stop_terminal
  E2E_SOCKET="vostrika-e2e-$$-$RANDOM"
}
trap cleanup EXIT

# start_program DIRECTORY COMMAND...: runs the command in DIRECTORY inside the terminal.
start_program() {
  local directory=$1
  shift
  local command
  printf -v command '%q ' "$@"
  rm -f "$E2E_STATUS"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s "$E2E_SESSION" \
    "cd $(printf '%q' "$directory") && $command; echo \$? > $(printf '%q' "$E2E_STATUS")"
  tmux -L "$E2E_SOCKET" set-option -t "$E2E_SESSION" remain-on-exit on >/dev/null
}

# start_observed_program DIRECTORY COMMAND...: as start_program, and the terminal's
# modes are noted just before the command starts and right after it ends, while the
# pane still lives, for terminal_as_before.
E2E_TERMINAL=$(mktemp -u)
start_observed_program() {
  local directory=$1
  shift
  local command
  printf -v command '%q ' "$@"
  local flags='#{cursor_flag} #{alternate_on} #{keypad_flag} #{keypad_cursor_flag}'
  flags+=' #{mouse_any_flag} #{mouse_all_flag} #{mouse_button_flag} #{mouse_sgr_flag}'
  local observe="stty -g; tmux -L $E2E_SOCKET display -p -t $E2E_SESSION '$flags'"
  start_program "$directory" sh -c "{ $observe; } >$E2E_TERMINAL.before; $command; status=\$?; { $observe; } >$E2E_TERMINAL.after; exit \$status"
}

# Whether the program left the terminal's modes, the cursor, the keypad, mouse reporting
# and the normal screen as it found them.
terminal_as_before() {
  [[ -s "$E2E_TERMINAL.after" ]] && cmp -s "$E2E_TERMINAL.before" "$E2E_TERMINAL.after"
}

screen_text() { tmux -L "$E2E_SOCKET" capture-pane -p -t "$E2E_SESSION"; }
screen_row() { screen_text | sed -n "${1}p"; }
send_keys() { tmux -L "$E2E_SOCKET" send-keys -t "$E2E_SESSION" "$@"; }
send_text() { tmux -L "$E2E_SOCKET" send-keys -t "$E2E_SESSION" -l "$1"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local text=$1 seconds=${2:-15}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $text"
}

# wait_for_size FILE BYTES [SECONDS]: until FILE holds at least BYTES.
wait_for_size() {
  local seconds=${3:-20}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    [[ -f "$1" && $(stat -c %s "$1") -ge $2 ]] && return 0
    sleep 0.1
  done
  fail "$1 holds $(stat -c %s "$1" 2>/dev/null || echo no) bytes, not $2"
}

# The program itself, below the pane's shells.
program_pid() {
  local pid
  pid=$(tmux -L "$E2E_SOCKET" display -p -t "$E2E_SESSION" '#{pane_pid}')
  while [[ -n "$pid" ]]; do
    [[ $(ps -o comm= -p "$pid") == vostrika ]] && { echo "$pid"; return; }
    pid=$(ps -o pid= --ppid "$pid" | head -n 1 | tr -d ' ')
  done
}

program_ended() { [[ -s "$E2E_STATUS" ]]; }

# wait_for_exit [SECONDS]: until the program has ended; prints its exit status.
wait_for_exit() {
  local seconds=${1:-15}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if program_ended; then
      cat "$E2E_STATUS"
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

alternate_screen_on() { [[ $(tmux -L "$E2E_SOCKET" display -p -t "$E2E_SESSION" '#{alternate_on}') == 1 ]]; }
