#!/usr/bin/env bash
# The game's sounds are heard whole on a real audio server. A private PulseAudio with a
# null sink runs while its monitor is recorded; wave_player plays through TWave the
# click POSUN, the jingle PIVO (cut short by a second click) and the buzz BLBE. The
# recording must hold four sounds: each click as long as in its file (its last
# milliseconds too), PIVO for about as long as it was let play, BLBE whole; and one
# audio sink, made once, plays them all.
# Without any audio server the player must give the silent abort.
# Exits 77 (skipped) only when PulseAudio cannot run on this machine.
source "$(dirname "$0")/lib/common.sh"

ssaver=$1
player=${WAVE_PLAYER:-$(dirname "$ssaver")/tests/wave_player}
sounds="$(cd "$(dirname "$0")/../../resources/sounds" && pwd)"
[ -x "$player" ] || fail "no wave_player at $player"

command -v pulseaudio >/dev/null || skip "pulseaudio is not installed"
export HOME="$E2E_TMP/home"  # no user's audio settings take part
mkdir -p "$HOME"

# No audio server: Play finds no output device and raises the silent abort; nothing
# but the player's own line is printed.
code=0
PULSE_SERVER="unix:$E2E_TMP/no-such-server" timeout 30 "$player" POSUN \
  >"$E2E_TMP/no-server.log" 2>&1 || code=$?
[ "$code" = 3 ] || fail "without an audio server the player should abort (exit 3), got $code: $(cat "$E2E_TMP/no-server.log")"
[ "$(cat "$E2E_TMP/no-server.log")" = "POSUN: abort" ] ||
  fail "the abort without an audio server was not silent: $(cat "$E2E_TMP/no-server.log")"

start_sound_recording "$E2E_TMP/recording.raw"

timeout 60 "$player" POSUN 700 PIVO 1500 POSUN 700 BLBE >"$E2E_TMP/player.log" 2>&1 ||
  fail "wave_player failed: $(cat "$E2E_TMP/player.log")"
wait_for_sounds "$E2E_TMP/recording.raw" "$sounds" 2 2
stop_sound_recording

hear_sounds "$E2E_TMP/recording.raw" "$sounds"
check_click_pivo_click_buzz "$E2E_TMP/analysis.txt"
grep -q "sinks made: 1$" "$E2E_TMP/player.log" ||
  fail "one audio sink should serve every sound of one format: $(tail -n 1 "$E2E_TMP/player.log")"
echo "PASS: every sound heard whole, and a new sound cuts off the one playing"
