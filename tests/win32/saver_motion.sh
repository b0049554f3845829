#!/usr/bin/env bash
# The saver's board in motion at every scale under Wine, on a display of 1600x1200
# (with_wine_display.sh). Each step repaints only the cells it changed; what those
# repaints leave on the screen must be what a full paint of the same board draws, pixel
# for pixel. For each row of the table (LogPixels, board size): the .scr's /s at the
# fastest speed runs until the screen has changed many times; then every thread of the
# saver but its window's is held (saver_window.exe freeze), so the board stays as the
# steps left it while the window still paints; once the screen is still, it is shot, the
# whole window is repainted (saver_window.exe repaint) and shot again; the two must agree.
# With SHOTS_DIR set, two shots that differ are left there for a look.
# Usage: saver_motion.sh <saver_window.exe> <varnok-puzzle.scr>
set -euo pipefail
tool=$(readlink -f "$1")
scr=$(readlink -f "$2")
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A new scale: Wine's server started anew reads it; its services are started here, with
# no output of ours, so that none keeps the test's output open.
set_scale() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  wineboot >/dev/null 2>&1
}

shoot() { import -window root "$1"; }

# How many pixels differ between two pictures; a failing compare fails the test.
differing() {
  local out status=0
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || status=$?
  [ "$status" -le 1 ] || fail "compare $1 $2: $out"
  echo "${out%% *}"
}

alive() { kill -0 "$program" 2>/dev/null || fail "the saver ended ($1)"; }

# Shoots the screen into $1 once two shots in a row agree; up to 20 s.
shoot_still() {
  local deadline=$((SECONDS + 20))
  shoot "$work/still-a.miff"
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.3
    shoot "$work/still-b.miff"
    local moved
    moved=$(differing "$work/still-a.miff" "$work/still-b.miff")
    if [ "$moved" = 0 ]; then
      mv "$work/still-b.miff" "$1"
      return
    fi
    mv "$work/still-b.miff" "$work/still-a.miff"
  done
  fail "the screen did not keep still ($2)"
}

# A length in logical pixels at the scale in hand, rounded as the program rounds it.
scaled() { echo $((($1 * dpi + 48) / 96)); }

wine reg add 'HKCU\Software\Varnok Puzzle' /v Speed /t REG_DWORD /d 5 /f >/dev/null 2>&1
scale=""
# LogPixels and board size ("Number": 1 for 5 x 5, 0 for 4 x 4). Either board is lit over
# 358 x 458 logical pixels: the grid's edge cuts its last column and row.
while read -r dpi number; do
  [ -z "$dpi" ] && continue
  row="$dpi dpi, $((number == 1 ? 5 : 4))x$((number == 1 ? 5 : 4))"
  echo "--- $row"
  [ "$dpi" = "$scale" ] || set_scale "$dpi"
  scale=$dpi
  wine reg add 'HKCU\Software\Varnok Puzzle' /v Number /t REG_DWORD /d "$number" /f >/dev/null 2>&1

  wine "$scr" /s &
  program=$!
  # Many steps: the screen seen to change 25 times (a step every 40 ms, some between
  # each two shots).
  changes=0
  deadline=$((SECONDS + 120))
  shoot "$work/before.miff"
  while [ "$changes" -lt 25 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the screen changed only $changes times in 120 s ($row)"
    alive "$row"
    shoot "$work/after.miff"
    moved=$(differing "$work/before.miff" "$work/after.miff")
    [ "$moved" = 0 ] || changes=$((changes + 1))
    mv "$work/after.miff" "$work/before.miff"
  done

  held=$(wine "$tool" freeze 'Varnok Puzzle' | tr -d '\r') || fail "the saver's steps could not be held ($row)"
  shoot_still "$work/steps.miff" "after holding the steps, $row"
  box=$(convert "$work/steps.miff" -fuzz 8% -format '%@' info:)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+[0-9]+\+[0-9]+$ ]] &&
    [ "${BASH_REMATCH[1]}" -ge "$(scaled 350)" ] && [ "${BASH_REMATCH[2]}" -ge "$(scaled 450)" ] ||
    fail "no board of 358x458 logical pixels on the screen ($box, $row)"
  wine "$tool" repaint 'Varnok Puzzle' || fail "the saver's window could not be repainted ($row)"
  shoot_still "$work/full.miff" "after the full paint, $row"
  alive "$row"
  wrong=$(differing "$work/steps.miff" "$work/full.miff")
  if [ "$wrong" != 0 ]; then
    compare "$work/steps.miff" "$work/full.miff" -compose src -highlight-color white \
      -lowlight-color black "$work/wrong.png" 2>/dev/null || true
    where=$(convert "$work/wrong.png" -format '%@' info:)
    if [ -n "${SHOTS_DIR:-}" ]; then
      convert "$work/steps.miff" "$SHOTS_DIR/saver-motion-$dpi-$number-steps.png"
      convert "$work/full.miff" "$SHOTS_DIR/saver-motion-$dpi-$number-full.png"
    fi
    fail "after the steps $wrong pixels differ from the full paint, within $where ($row)"
  fi
  echo "board $box: the steps' pixels are the full paint's ($held threads held)"
  wine "$tool" thaw 'Varnok Puzzle' >/dev/null || fail "the saver's threads could not be resumed ($row)"
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
  # Its window goes with its X connection, a moment later; the next saver must not find
  # this one still running.
  for _ in $(seq 1 100); do
    xdotool search --name '^Varnok Puzzle$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  ! xdotool search --name '^Varnok Puzzle$' >/dev/null 2>&1 || fail "the saver's window stayed ($row)"
done <<'EOF'
96 1
120 1
120 0
144 1
144 0
192 1
EOF
echo "PASS"
