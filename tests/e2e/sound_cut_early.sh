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
sleep 0.5
stop_sound_recording
cat "$E2E_TMP/player.log"

analyse_sounds "$E2E_TMP/recording.raw" "$sounds" >"$E2E_TMP/analysis.txt"
echo "heard:"
sed 's/^/  /' "$E2E_TMP/analysis.txt"
mapfile -t clicks < <(awk '$1 == "click" { print $2 }' "$E2E_TMP/analysis.txt")
mapfile -t heard < <(awk '$1 == "sound" { print $2, $3, $4 }' "$E2E_TMP/analysis.txt")
buzz=$(awk '$1 == "buzz" { print $2 }' "$E2E_TMP/analysis.txt")
[ "${#clicks[@]}" -eq 3 ] || fail "expected the click whole three times, found it ${#clicks[@]} times"
[ "${#heard[@]}" -eq 1 ] || fail "expected BLBE as the one sound besides the clicks, found ${#heard[@]}"
read -r buzzStart _ buzzLoud <<<"${heard[0]}"
[ "$buzzLoud" -eq "$buzz" ] || fail "BLBE was heard with $buzzLoud loud samples of its $buzz"
# Each follows the sound before it once what the output had already taken of that one
# is heard: within its buffer (0.1 s) and a little.
awk -v a="$buzzStart" -v c="${clicks[0]}" 'BEGIN { exit !(a - c >= 0.008 && a - c <= 0.2) }' ||
  fail "BLBE started $(minus "$buzzStart" "${clicks[0]}") s after the first click"
awk -v a="${clicks[2]}" -v c="${clicks[1]}" 'BEGIN { exit !(a - c >= 0.008 && a - c <= 0.2) }' ||
  fail "the last two clicks are $(minus "${clicks[2]}" "${clicks[1]}") s apart"
echo "PASS"
