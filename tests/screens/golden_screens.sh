#!/usr/bin/env bash
# The main screens as a user reaches them with the keys, each compared with its file in
# this folder (NAME.screen: the text and the colours of every cell): the about box, the
# menu bar and each drop-down, each Setup dialog, the request pick list, a receive's
# progress, the save prompt, the Load picker, a send, test mode and the closing notice.
# A screen that differs is told row by row and cell by cell, and kept as it was shown
# in SHOWN (NAME.screen) for a closer look; scripts/regenerate-screens takes them anew.
#
#   golden_screens.sh PROGRAM SHOWN     compares
#   golden_screens.sh PROGRAM --regenerate
#                                       writes the screens of this folder as they are now
#
# What would differ from run to run is held still: the demo instrument's answers are
# waited for until the count stops, the about box is read as soon as it stands (its
# timer gives five seconds); the free memory it tells and the colour a send draws anew
# every 100 bytes at random are left out. The program works
# in a directory of a fixed length, whose name the Load picker and the directory dialog
# show as its template: /tmp/vostrika-screens.XXXXXX. Nothing on these screens shows the time of day.
source "$(dirname "$0")/../support/test_script.sh"
source "$support/tmux_session.sh"
program=$1
screens=$(cd "$(dirname "$0")" && pwd)
shown=
if [[ ${2:-} != --regenerate ]]; then
  shown=${2:?"where the screens shown go, or --regenerate"}
  rm -rf "$shown"
  mkdir -p "$shown"
fi

readonly Template=/tmp/vostrika-screens.XXXXXX
home=$(mktemp -d "$Template")
at_exit rm -rf "$home"
# The row of the about box's memory figure, inside its frame; a send's "Processing...".
readonly FreeMemory=15:16-64
readonly SendProgress=12:48-61

differing=()

# screen NAME TITLE WAIT_TEXT [OPTIONS]...: once the screen shows WAIT_TEXT and has stood
# still for 0.2 s, what is not said to vary included, it is compared with NAME.screen (or
# written to it); OPTIONS go to screen_file.py (--vary, --vary-colour).
screen() {
  local name=$1 title=$2
  wait_for "$3" 30
  shift 3
  local standing="$scratch/standing.screen" previous="" now=""
  for _ in $(seq 50); do
    screen_with_colours |
      "$support/screen_file.py" record "$standing" "$title" --replace "$home=$Template" "$@"
    now=$(<"$standing")
    [[ $now == "$previous" ]] && break
    previous=$now
    sleep 0.2
  done
  [[ $now == "$previous" ]] || fail "the screen $name never stood still"
  local file="$screens/$name.screen"
  [[ -n $shown ]] && file="$shown/$name.screen"
  mv "$standing" "$file"
  [[ -z $shown ]] && return 0
  if [[ ! -f $screens/$name.screen ]]; then
    echo "no $name.screen in $screens: scripts/regenerate-screens writes it"
    differing+=("$name")
  elif ! "$support/screen_file.py" compare "$screens/$name.screen" "$file"; then
    differing+=("$name")
  fi
}

# setup ITEM: the Setup drop-down, then the item of that letter.
setup() {
  send_keys S
  wait_for "aCknowledge Command"
  send_keys "$1"
}

printf '%s\r\n' '; the demo instrument' '"Demo synth all voices" F0 7D 10 01 F7' \
  '"Demo synth one voice" F0 7D 10 02 ASK VOICE F7' \
  '"Demo synth bank with handshake" F0 7D 10 03 F7' >"$home/vostrika.drq"
mkdir "$home/OLD"
echo "a file the Load picker leaves out" >"$home/NOTES.TXT"

# Without /NM: the closing notice comes at the end.
start_program "$home" "$program" --port=demo:quiet
screen about_box_at_start "The about box at start-up" "bytes left to play with" --vary "$FreeMemory"
send_keys Escape
screen menu_bar "The menu bar, nothing dropped" "Bufferstatus: <EMPTY>"
send_keys D
screen menu_desk "Desk dropped" " Vostrika "
send_keys Right
screen menu_file "File dropped" "Delete Dump"
send_keys Right
screen menu_receive_send "Receive / Send data dropped" "Send data in buffer"
send_keys Right
screen menu_setup "Setup dropped" "Default Dump Directory"
send_keys Left Left Left Enter
screen about_box "Desk, Vostrika: the about box over the main screen" "bytes left to play with" \
  --vary "$FreeMemory"
send_keys Escape

setup D
screen setup_directory "Setup, Default Dump Directory" "Adjust Default Data Directory :"
send_keys Escape
setup A
screen setup_extension "Setup, Adjust filemask" "Adjust file extension:"
send_keys Escape
setup B
screen setup_block_delay "Setup, Block Delay" "Adjust Time Between Data Blocks:"
send_keys Escape
setup C
screen setup_acknowledge "Setup, aCknowledge Command" "Adjust Acknowledge Command :"
send_text "F0 7D 10 7F F7"
send_keys Enter
screen setup_acknowledge_time_out "Setup, aCknowledge Command: the time-out question" \
  "Use time out to send acknowledge?"
send_keys N

send_keys R
wait_for "Receive Dump"
send_keys R
screen request_list "Receive / Send data, Receive Dump: the request pick list" \
  "Demo synth bank with handshake"
send_keys Down Enter
screen receive_progress "A receive whose bank is in" "Processed 2272 bytes"
send_keys Space
screen save_prompt "The save prompt after a receive" "Dump Data In File:"
send_text "bank1"
send_keys Enter
wait_for "Bufferstatus: BANK1.MEX"

send_keys F
wait_for "Delete Dump"
send_keys L
screen load_picker "File, Load: the dump files and folders" "OLD/"
send_keys Enter
send_keys R
wait_for "Send data in buffer"
send_keys S
screen send "Receive / Send data, Send data in buffer: a send going on" \
  "Dumping Data Trough MPU-port" --vary-colour "$SendProgress"
# The bank takes 3.5 s.
for _ in $(seq 100); do
  screen_text | grep -qF "Dumping Data Trough MPU-port" || break
  sleep 0.1
done

send_keys F
wait_for "Delete Dump"
send_keys Q
screen closing_notice "The closing notice after File, Quit" "You can disable this message by adding /NM"
send_keys Enter
[[ $(wait_for_exit) == 0 ]] || fail "the program did not end with 0 after the notice"
new_terminal

start_program "$home" "$program" --port=demo:quiet TEST /NM
wait_for "bytes left to play with"
send_keys Escape
send_keys R
wait_for "Receive Dump"
send_keys R
wait_for "Demo synth all voices"
send_keys Down Enter
screen test_mode "Test mode: the request shown instead of sent" '$F0 $7D $10 $01 $F7'

if [[ -z $shown ]]; then
  echo "the screens of $screens are written anew"
elif ((${#differing[@]} > 0)); then
  fail "${#differing[@]} screens differ (${differing[*]}); as shown they are in $shown"
fi
echo PASS
