#!/usr/bin/env bash
# The commands under other keyboard layouts, on an X server. With a Russian layout the
# keys that a US layout labels H, A and T give Cyrillic letters; they still start the
# game, show the top five and return to the saver. A Latin layout (French) keeps
# matching by letter: its A (where a US layout has Q) is A, the key at the US A's place
# (its Q) is no command.
# Use: keys_layout.sh <path-of-varnok-puzzle>

source "$(dirname "$0")/lib/common.sh"
SSAVER=$1

running() { kill -0 "$SAVER_PID" 2>/dev/null; }

start_xvfb 1024x768
write_store '"Speed"=dword:00000005'

# Russian: the keys are pressed by their Cyrillic letters, so xdotool uses the layout's
# own keys (for a Latin letter it would borrow a spare key).
setxkbmap -layout ru || skip "setxkbmap cannot load the Russian layout"
start_saver "$SSAVER"
xdotool key Cyrillic_er  # the H key
wait_until 30 in_game || fail "the H key under the Russian layout did not start the game"
running || fail "the H key under the Russian layout ended the saver"
xdotool key Cyrillic_ie  # the T key
wait_for_title "Puzzle5 - Top 5" 30 >/dev/null || fail "the T key under the Russian layout showed no top five"
xdotool key Return
wait_until 30 eval '! title_shown "Puzzle5 - Top 5"' || fail "Enter did not close the top five"
xdotool key Cyrillic_ef  # the A key
wait_until 30 in_saver || fail "the A key under the Russian layout did not return to the saver (the screen shows: $(screen_state))"
running || fail "the A key in the game under the Russian layout ended the program"
xdotool key Cyrillic_ef  # in the saver A quits, like any key but H
wait_exit "$SAVER_PID" 30 >/dev/null || fail "the A key in the saver did not end it"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"

# French: letters count, wherever they sit.
setxkbmap -layout fr || skip "setxkbmap cannot load the French layout"
start_saver "$SSAVER"
xdotool key h
wait_until 30 in_game || fail "H under the French layout did not start the game"
xdotool key q  # at the place of the US A
# Q must do nothing: a click the game then takes shows that Q has been handled.
slide_tile 4 3 || fail "the game took no click after Q (the screen shows: $(screen_state))"
running || fail "Q in the game ended the program"
in_game || fail "Q (at the US A's place) under the French layout left the game"
xdotool key a
wait_until 30 in_saver || fail "A under the French layout did not return to the saver (the screen shows: $(screen_state))"
leave_with_escape
echo "PASS"
