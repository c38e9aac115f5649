#!/usr/bin/env bash
# A musician's round trip through the menu, with an instrument on a pseudo-terminal:
# receive its bank, save it, load the file again in a new run (so the bytes sent back can
# only come from the file), send it back; the instrument gets back exactly the bytes it
# sent, and the dump file holds them too.
source "$(dirname "$0")/tmux_session.sh"
program=$1
directory=$(mktemp -d)
received="$directory/instrument-received.bin"
printf '; requests for the stand-in instrument\r\n"Stand-in bank" F0 7D 10 01 F7\r\n' >"$directory/vostrika.drq"

trap 'cleanup; rm -rf "$directory"' EXIT
start_instrument "$directory" "$received"

start_program "$directory" "$program" "--port=$device" /NM
pass_about_box

# Receive / Send data, Receive Dump, the second entry of the request list.
send_keys R
send_keys R
wait_for "Stand-in bank"
send_keys Down Enter
wait_for "Processed 560 bytes"
send_keys Space
wait_for "Dump Data In File:"
send_text "bank"
send_keys Enter
wait_for "Bufferstatus: BANK.MEX"
[[ -f "$directory/BANK.MEX" ]] || fail "no BANK.MEX written"
[[ $(stat -c %s "$directory/BANK.MEX") == 560 ]] || fail "BANK.MEX is not 560 bytes"

send_keys F
send_keys Q
status=$(wait_for_exit)
[[ "$status" == 0 ]] || fail "exit status $status after the save"

new_terminal
start_instrument "$directory" "$received"
start_program "$directory" "$program" "--port=$device" /NM
pass_about_box
wait_for "Bufferstatus: <EMPTY>"

# File, Load: the picker lists BANK.MEX; Enter loads it.
send_keys F
send_keys L
wait_for "Hit ESC To Cancel"
wait_for "BANK.MEX"
send_keys Enter
wait_for "Bufferstatus: BANK.MEX"

# Receive / Send data, Send data in buffer.
: >"$received"
send_keys R
send_keys S
wait_for_size "$received" 560
cmp "$received" "$directory/BANK.MEX" || fail "the instrument got back other bytes than it sent"

send_keys F
send_keys Q
status=$(wait_for_exit)
[[ "$status" == 0 ]] || fail "exit status $status"
echo "PASS"
