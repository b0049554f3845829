# Finds the click whole in a recording and cuts the rest into stretches of sound; see
# analyse_sounds in common.sh. Input files: the click's samples, the buzz's samples, the
# recording's samples, one signed 16-bit number a line.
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
  # A stretch ends at 0.4 s of silence: shorter gaps are playback dropouts on a loaded
  # machine (sanitizer builds, other tests beside it), not the end of a sound. The
  # sequences the tests play leave at least 0.7 s between two sounds.
  # The fifth field is the time the stretch played: its length less the dropouts in it,
  # the silences of over 0.15 s (the sounds' own pauses are shorter).
  gap = 0.4
  pause = 0.15
  for (i = 0; i < m; i++) {
    if (heard[i] <= loud && heard[i] >= -loud) continue
    if (count && i - last > gap * rate) { report(); count = 0 }
    if (!count) { first = i; stalled = 0 }
    else if (i - last > pause * rate) stalled += i - last
    last = i
    count++
  }
  if (count) report()
}
function report() {
  printf "sound %.4f %.4f %d %.4f\n", first / rate, last / rate, count, (last - first - stalled) / rate
}
