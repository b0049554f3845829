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

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in pulseaudio pactl pacat parec sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Every client talks to the server of this test only, never to a user's own.
export HOME="$E2E_TMP/home"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
mkdir -p "$HOME"

# No audio server: Play finds no output device and raises the silent abort; nothing
# but the player's own line is printed.
code=0
PULSE_SERVER="unix:$E2E_TMP/no-such-server" timeout 30 "$player" POSUN \
  >"$E2E_TMP/no-server.log" 2>&1 || code=$?
[ "$code" = 3 ] || fail "without an audio server the player should abort (exit 3), got $code: $(cat "$E2E_TMP/no-server.log")"
[ "$(cat "$E2E_TMP/no-server.log")" = "POSUN: abort" ] ||
  fail "the abort without an audio server was not silent: $(cat "$E2E_TMP/no-server.log")"

export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
# norewinds: when a stream joins, the sink would rewrite what it had already mixed, and
# the monitor would lose the first milliseconds of the new sound.
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=nullsink format=s16le rate=44100 channels=1 norewinds=1" \
  --load=module-native-protocol-unix >"$E2E_TMP/pulse.log" 2>&1 &
pulse=$!
E2E_PIDS+=("$pulse")
for i in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pulse" 2>/dev/null || skip "PulseAudio cannot run here: $(tail -n 3 "$E2E_TMP/pulse.log")"
  sleep 0.1
done
pactl info >/dev/null 2>&1 || skip "PulseAudio did not answer: $(tail -n 3 "$E2E_TMP/pulse.log")"

format=(--raw --format=s16le --rate=44100 --channels=1 --latency-msec=20)
# A silent stream keeps the sink running, so the recording keeps real time between sounds.
pacat --playback "${format[@]}" /dev/zero 2>"$E2E_TMP/pacat.log" &
E2E_PIDS+=($!)
parec -d nullsink.monitor "${format[@]}" >"$E2E_TMP/recording.raw" 2>"$E2E_TMP/parec.log" &
recorder=$!
E2E_PIDS+=("$recorder")
for i in $(seq 1 100); do
  [ -s "$E2E_TMP/recording.raw" ] && break
  sleep 0.1
done
[ -s "$E2E_TMP/recording.raw" ] || fail "the recorder got nothing from the monitor"
sleep 0.3

timeout 60 "$player" POSUN 700 PIVO 1500 POSUN 700 BLBE >"$E2E_TMP/player.log" 2>&1 ||
  fail "wave_player failed: $(cat "$E2E_TMP/player.log")"
sleep 0.5
kill -INT "$recorder"
wait "$recorder" 2>/dev/null || true

# The analysis works on the samples themselves: the null sink has the sounds' own
# format, so what it plays is recorded sample for sample. Each click must be found whole,
# all its 367 samples in a row. The rest is cut into stretches of sound (samples above
# -50 dB, gaps under 50 ms bridged, as the sink may run short for a moment on a busy
# machine), each with its start, end and count of loud samples.
samples() { od -An -v -td2 -w2 "$@"; }
sox "$sounds/POSUN.wav" -t raw - | samples >"$E2E_TMP/click.txt"
sox "$sounds/BLBE.wav" -t raw - | samples >"$E2E_TMP/buzz.txt"
samples "$E2E_TMP/recording.raw" >"$E2E_TMP/heard.txt"
awk -v loud=100 -v rate=44100 '
  FILENAME == ARGV[1] { click[n++] = $1 + 0; next }
  FILENAME == ARGV[2] { if ($1 > loud || $1 < -loud) buzz++; next }
  { heard[m++] = $1 + 0 }
  END {
    printf "buzz %d\n", buzz
    for (f = 0; click[f] <= loud && click[f] >= -loud; f++) {}
    for (i = f; i + n - f <= m; i++) {
      if (heard[i] != click[f] || heard[i + 1] != click[f + 1] || heard[i + 2] != click[f + 2]) continue
      start = i - f
      for (k = 0; k < n && heard[start + k] == click[k]; k++) {}
      if (k < n) continue
      printf "click %.4f\n", start / rate
      for (k = 0; k < n; k++) heard[start + k] = 0
      i = start + n
    }
    for (i = 0; i < m; i++) {
      if (heard[i] <= loud && heard[i] >= -loud) continue
      if (count && i - last > 0.05 * rate) { printf "sound %.4f %.4f %d\n", first / rate, last / rate, count; count = 0 }
      if (!count) first = i
      last = i
      count++
    }
    if (count) printf "sound %.4f %.4f %d\n", first / rate, last / rate, count
  }' "$E2E_TMP/click.txt" "$E2E_TMP/buzz.txt" "$E2E_TMP/heard.txt" >"$E2E_TMP/analysis.txt"
echo "heard:"
sed 's/^/  /' "$E2E_TMP/analysis.txt"

# within A B TOLERANCE: |A - B| <= TOLERANCE
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { exit !(a - b <= t && b - a <= t) }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a - b }'; }

mapfile -t clicks < <(awk '$1 == "click" { print $2 }' "$E2E_TMP/analysis.txt")
mapfile -t sounds < <(awk '$1 == "sound" { print $2, $3, $4 }' "$E2E_TMP/analysis.txt")
buzz=$(awk '$1 == "buzz" { print $2 }' "$E2E_TMP/analysis.txt")
[ "${#clicks[@]}" -eq 2 ] || fail "expected the click whole twice, found it ${#clicks[@]} times"
[ "${#sounds[@]}" -eq 2 ] || fail "expected PIVO and BLBE besides the clicks, found ${#sounds[@]} sounds"
read -r pivoStart pivoEnd _ <<<"${sounds[0]}"
read -r buzzStart buzzEnd buzzLoud <<<"${sounds[1]}"

within "$(minus "$pivoStart" "${clicks[0]}")" 0.7 0.4 ||
  fail "PIVO started $(minus "$pivoStart" "${clicks[0]}") s after the click, not about 0.7 s"
within "$(minus "$pivoEnd" "$pivoStart")" 1.5 0.4 ||
  fail "PIVO played $(minus "$pivoEnd" "$pivoStart") s, not about the 1.5 s before the second click"
within "$(minus "${clicks[1]}" "$pivoEnd")" 0.05 0.055 ||
  fail "the second click came $(minus "${clicks[1]}" "$pivoEnd") s after PIVO stopped: it did not cut PIVO off"
within "$(minus "$buzzStart" "${clicks[1]}")" 0.7 0.4 ||
  fail "BLBE started $(minus "$buzzStart" "${clicks[1]}") s after the second click, not about 0.7 s"
[ "$buzzLoud" -eq "$buzz" ] || fail "BLBE was heard with $buzzLoud loud samples of its $buzz"
grep -q "sinks made: 1$" "$E2E_TMP/player.log" ||
  fail "one audio sink should serve every sound of one format: $(tail -n 1 "$E2E_TMP/player.log")"
echo "PASS: every sound heard whole, and a new sound cuts off the one playing"
