#!/usr/bin/env bash
# Held keys in the game of the real program on an X server, which repeats a held key:
# one press and release is one command, given when the key comes up. A held for three
# seconds returns to the saver once and leaves it running; T held for two seconds shows
# no top five until it is released, then exactly one. The windows carry their own
# titles (_NET_WM_NAME), with nothing appended.
# Use: keys_held.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

running() { kill -0 "$SAVER_PID" 2>/dev/null; }

start_xvfb 1024x768
xset r rate 300 30  # repeats start after 0.3 s, 30 a second
write_store '"Speed"=dword:00000005'
start_saver "$SSAVER"
wait_for_title "Varnok Puzzle" 5 >/dev/null ||
  fail "no window titled 'Varnok Puzzle' (_NET_WM_NAME of the saver's window)"

xdotool key h
sleep 0.5
in_game || fail "H did not start the game"

# A held for three seconds: back to the saver, once.
xdotool keydown a
sleep 3
running || fail "holding A ended the program before it was released"
in_game || fail "holding A left the game before it was released"
xdotool keyup a
sleep 0.8
running || fail "holding A ended the program"
in_game && fail "A did not return to the saver"

# T held for two seconds in a new game: the top five only once T is up.
xdotool key h
sleep 0.5
in_game || fail "H did not start the second game"
xdotool keydown t
sleep 2
title_shown "Puzzle5 - Top 5" && fail "the top five opened while T was still held"
xdotool keyup t
wait_for_title "Puzzle5 - Top 5" 5 >/dev/null || fail "T showed no top five titled 'Puzzle5 - Top 5'"
xdotool key Return
for i in $(seq 1 50); do
  title_shown "Puzzle5 - Top 5" || break
  sleep 0.1
done
sleep 0.5
title_shown "Puzzle5 - Top 5" && fail "a second top five followed the first"
running || fail "closing the top five ended the program"
in_game || fail "the game did not go on after the top five"

leave_with_escape
echo "PASS"
