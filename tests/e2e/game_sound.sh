#!/usr/bin/env bash
# The game's sounds from the real program, heard on a private PulseAudio null sink:
# H starts a new game with the jingle PIVO, heard for its full five seconds; a click on
# the tile left of the hole slides it with the click POSUN, heard whole. Two clicks 10 ms
# apart on the next tile slide it and then hit the hole: the slide's click is still
# heard whole before the buzz BLBE of the second click, heard whole too.
# Exits 77 (skipped) only when PulseAudio cannot run on this machine.
# Use: game_sound.sh <path-of-varnok-puzzle>
source "$(dirname "$0")/lib/common.sh"
SSAVER=$1
sounds="$(cd "$(dirname "$0")/../../resources/sounds" && pwd)"

start_xvfb 1024x768
write_store '"Speed"=dword:00000005' '"Number"=dword:00000001' '"Sound"=dword:00000001'
start_sound_recording "$E2E_TMP/recording.raw"

start_saver "$SSAVER"

xdotool key h
wait_until 30 in_game || fail "H did not start the game"
# PIVO has been played and has ended before the first click.
wait_for_sounds "$E2E_TMP/recording.raw" "$sounds" 0 1
# The 5 x 5 board at home (332, 154) with the hole bottom right: the tile left of it.
slide_tile 4 3 || fail "the click did not slide the tile left of the hole"
wait_for_sounds "$E2E_TMP/recording.raw" "$sounds" 1 1
# The next tile to the left, clicked twice: a slide, then a click on the hole.
xdotool mousemove 516 570 click --repeat 2 --delay 10 1
wait_for_sounds "$E2E_TMP/recording.raw" "$sounds" 2 2
stop_sound_recording
leave_with_escape

hear_sounds "$E2E_TMP/recording.raw" "$sounds"
read_sounds "$E2E_TMP/analysis.txt"
[ "${#HEARD[@]}" -eq 2 ] || fail "expected PIVO and BLBE as the sounds besides the clicks, found ${#HEARD[@]}"
[ "${#CLICKS[@]}" -eq 2 ] || fail "expected the slides' click whole twice, found it ${#CLICKS[@]} times"
read -r buzzStart _ buzzLoud _ <<<"${HEARD[1]}"
[ "$buzzLoud" -eq "$BUZZ" ] || fail "BLBE was heard with $buzzLoud loud samples of its $BUZZ"
awk -v b="$buzzStart" -v c="${CLICKS[1]}" 'BEGIN { exit !(b > c && b - c < 0.2) }' ||
  fail "BLBE did not follow the second slide's click at once"
read -r pivoStart pivoEnd _ pivoPlayed <<<"${HEARD[0]}"
within "$pivoPlayed" 5.1 0.3 || fail "PIVO was heard for $pivoPlayed s, not its 5.1 s"
awk -v c="${CLICKS[0]}" -v e="$pivoEnd" 'BEGIN { exit !(c > e) }' ||
  fail "the click came before PIVO ended"
echo "PASS"
