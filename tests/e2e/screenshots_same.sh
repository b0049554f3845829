#!/usr/bin/env bash
# The program draws exactly the pictures of docs/screenshots: scripts/screenshots.sh is
# run again into a private folder and every picture compared with the one in the tree.
# The saver and the settings dialog must match byte for byte. The game, the win, the
# name dialog and the top five carry the game clock, which differs between runs: there
# the clock's text and the top five's time column are left out and every other pixel
# must match.
# Use: screenshots_same.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

SCREENSHOTS_OUT=$out bash "$repo/scripts/screenshots.sh" "$program" >/dev/null

# The clock's text beside the board (design area at (80, 60) of 800 x 600), and the
# time column of the centred top five.
masks=(-fill black -draw "rectangle 96,215 300,255" -draw "rectangle 280,230 345,360")

failed=0
for lang in en cs; do
  for shot in saver settings; do
    if ! cmp -s "$repo/docs/screenshots/$lang-$shot.png" "$out/$lang-$shot.png"; then
      echo "FAIL: $lang-$shot.png differs from docs/screenshots" >&2
      failed=1
    fi
  done
  for shot in game win name top-five; do
    convert "$repo/docs/screenshots/$lang-$shot.png" "${masks[@]}" "$out/want.png"
    convert "$out/$lang-$shot.png" "${masks[@]}" "$out/got.png"
    code=0
    differing=$(compare -metric AE "$out/want.png" "$out/got.png" null: 2>&1) || code=$?
    [ "$code" -le 1 ] || { echo "FAIL: compare $lang-$shot.png: $differing" >&2; exit 1; }
    if [ "$differing" != 0 ]; then
      echo "FAIL: $lang-$shot.png differs from docs/screenshots in $differing pixels outside the clock" >&2
      cp "$out/$lang-$shot.png" "/tmp/screenshots_same-$lang-$shot.png" 2>/dev/null || true
      failed=1
    fi
  done
done
[ "$failed" = 0 ] || exit 1
echo "all pictures as in docs/screenshots"
