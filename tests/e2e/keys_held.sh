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
top_five_shown() { title_shown "Puzzle5 - Top 5"; }

start_xvfb 1024x768
xset r rate 300 30  # repeats start after 0.3 s, 30 a second
write_store '"Speed"=dword:00000005'
start_saver "$SSAVER"
wait_for_title "Varnok Puzzle" 30 >/dev/null ||
  fail "no window titled 'Varnok Puzzle' (_NET_WM_NAME of the saver's window)"

xdotool key h
wait_until 30 in_game || fail "H did not start the game"

# A held for three seconds: back to the saver, once. The hold is a time window by nature
# (the X server repeats the key meanwhile); a click on a tile then serves as the sync
# point: once the tile has slid, the program has handled every repeat of A before it.
xdotool keydown a
sleep 3
slide_tile 4 3 || fail "the game took no click while A was held (running: $(running && echo yes || echo no))"
running || fail "holding A ended the program before it was released"
in_game || fail "holding A left the game before it was released"
xdotool keyup a
wait_until 30 in_saver || fail "A did not return to the saver (the screen shows: $(screen_state))"
running || fail "holding A ended the program"

# T held for two seconds in a new game: the top five only once T is up. The same sync
# point: a click the game takes while T is still held (a top five open would keep it).
xdotool key h
wait_until 30 in_game || fail "H did not start the second game"
xdotool keydown t
sleep 2
if ! slide_tile 4 3; then
  top_five_shown && fail "the top five opened while T was still held"
  fail "the game took no click while T was held"
fi
top_five_shown && fail "the top five opened while T was still held"
xdotool keyup t
wait_for_title "Puzzle5 - Top 5" 30 >/dev/null || fail "T showed no top five titled 'Puzzle5 - Top 5'"
xdotool key Return
wait_until 30 eval '! top_five_shown' || fail "Return did not close the top five"
# A second top five would have come with the first T's handling: one more click the
# game takes (it would not, under a second top five) proves that none is pending.
if ! slide_tile 4 2; then
  top_five_shown && fail "a second top five followed the first"
  fail "the game took no click after the top five"
fi
top_five_shown && fail "a second top five followed the first"
running || fail "closing the top five ended the program"
in_game || fail "the game did not go on after the top five"

leave_with_escape
echo "PASS"
