#!/usr/bin/env bash
# A sound cut by the next one soon after its start is still heard from its start. On a
# private PulseAudio null sink, wave_player plays through TWave the click POSUN and 10 ms
# later the buzz BLBE (as a second click on the board does), then, after a pause, two
# clicks at once. The recording must hold all three clicks whole and BLBE whole, each
# sound soon after the one it cut.
# Exits 77 (skipped) only when PulseAudio cannot run on this machine.
# Use: sound_cut_early.sh <path-of-varnok-puzzle>
source "$(dirname "$0")/lib/common.sh"

ssaver=$1
player=${WAVE_PLAYER:-$(dirname "$ssaver")/tests/wave_player}
sounds="$(cd "$(dirname "$0")/../../resources/sounds" && pwd)"
[ -x "$player" ] || fail "no wave_player at $player"

start_sound_recording "$E2E_TMP/recording.raw"
timeout 60 "$player" POSUN 10 BLBE 800 POSUN POSUN >"$E2E_TMP/player.log" 2>&1 ||
  fail "wave_player failed: $(cat "$E2E_TMP/player.log")"
wait_for_sounds "$E2E_TMP/recording.raw" "$sounds" 3 1
stop_sound_recording
cat "$E2E_TMP/player.log"

hear_sounds "$E2E_TMP/recording.raw" "$sounds"
read_sounds "$E2E_TMP/analysis.txt"
[ "${#CLICKS[@]}" -eq 3 ] || fail "expected the click whole three times, found it ${#CLICKS[@]} times"
[ "${#HEARD[@]}" -eq 1 ] || fail "expected BLBE as the one sound besides the clicks, found ${#HEARD[@]}"
read -r buzzStart _ buzzLoud _ <<<"${HEARD[0]}"
[ "$buzzLoud" -eq "$BUZZ" ] || fail "BLBE was heard with $buzzLoud loud samples of its $BUZZ"
# Each follows the sound before it once what the output had already taken of that one
# is heard: within its buffer (0.1 s) and a little.
awk -v a="$buzzStart" -v c="${CLICKS[0]}" 'BEGIN { exit !(a - c >= 0.008 && a - c <= 0.2) }' ||
  fail "BLBE started $(minus "$buzzStart" "${CLICKS[0]}") s after the first click"
awk -v a="${CLICKS[2]}" -v c="${CLICKS[1]}" 'BEGIN { exit !(a - c >= 0.008 && a - c <= 0.2) }' ||
  fail "the last two clicks are $(minus "${CLICKS[2]}" "${CLICKS[1]}") s apart"
echo "PASS"
