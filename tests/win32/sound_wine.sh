#!/usr/bin/env bash
# The game's sounds heard through Windows' sound call under Wine: a private PulseAudio
# with a null sink runs while its monitor is recorded, and wave_player.exe plays through
# TWave the click POSUN, the jingle PIVO (cut short by a second click) and the buzz BLBE.
# The recording must hold them in that order, PIVO for about as long as it was let play
# and BLBE whole. Wine's mixer resamples, so sounds are found by their loudness and
# length, not sample for sample.
# Use: sound_wine.sh <wave_player.exe>   (WINEPREFIX: a prefix to use, else one of its own)
source "$(dirname "$0")/../e2e/lib/common.sh"

player=$1
[ -f "$player" ] || fail "no wave_player at $player"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$E2E_TMP/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  bash "$(dirname "$0")/wine_fonts.sh"
  trap 'wineserver -k 2>/dev/null || true; e2e_cleanup' EXIT
fi

# No audio server: waveOutGetNumDevs finds no device and Play raises the silent abort.
code=0
PULSE_SERVER="unix:$E2E_TMP/no-such-server" timeout 60 wine "$player" POSUN \
  >"$E2E_TMP/no-server.log" 2>/dev/null || code=$?
[ "$code" = 3 ] || fail "without an audio server the player should abort (exit 3), got $code: $(cat "$E2E_TMP/no-server.log")"
[ "$(tr -d '\r' <"$E2E_TMP/no-server.log")" = "POSUN: abort" ] ||
  fail "the abort without an audio server was not silent: $(cat "$E2E_TMP/no-server.log")"

start_sound_recording "$E2E_TMP/recording.raw"
# Wine's audio takes a while to start on the first sound: a first POSUN warms it up and
# is not counted.
timeout 120 wine "$player" POSUN 2500 POSUN 700 PIVO 1500 POSUN 700 BLBE 1500 \
  >"$E2E_TMP/player.log" 2>&1 || fail "wave_player failed: $(cat "$E2E_TMP/player.log")"
# The recorder runs behind the sink on a busy machine: record on until it has taken half
# a second more (16-bit mono at 44100 Hz) than it had when the player ended, so that the
# end of the last sound is in the recording.
recorded=$(stat -c %s "$E2E_TMP/recording.raw")
recorded_past() { [ "$(stat -c %s "$E2E_TMP/recording.raw")" -ge $((recorded + 44100)) ]; }
wait_until 30 recorded_past || fail "the recorder took no more sound in 30 s after the player ended"
stop_sound_recording
cat "$E2E_TMP/player.log"

hear_sounds "$E2E_TMP/recording.raw" "$(dirname "$0")/../../resources/sounds"

grep -q '^click' "$E2E_TMP/analysis.txt" || fail "the first click was not heard"
awk '$1 == "click" && !warmUp { warmUp = 1; next } 1' "$E2E_TMP/analysis.txt" >"$E2E_TMP/counted.txt"
check_click_pivo_click_buzz "$E2E_TMP/counted.txt"
echo "PASS: every sound heard whole through Wine, and a new sound cuts off the one playing"
