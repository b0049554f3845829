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

# The script shoots each picture again until it is the wanted one (for a while): a busy
# machine may show a state later than the script's pauses allow for.
SCREENSHOTS_OUT=$out SCREENSHOTS_WANT=$repo/docs/screenshots bash "$repo/scripts/screenshots.sh" "$program" >/dev/null
source "$repo/tools/screenshots/differences.sh"

failed=0
for lang in en cs; do
  # The saver and the settings dialog byte for byte.
  for shot in saver settings; do
    if ! cmp -s "$repo/docs/screenshots/$lang-$shot.png" "$out/$lang-$shot.png"; then
      echo "FAIL: $lang-$shot.png differs from docs/screenshots" >&2
      failed=1
    fi
  done
  for shot in game win name top-five; do
    differing=$(screenshot_differences "$repo/docs/screenshots/$lang-$shot.png" "$out/$lang-$shot.png") ||
      { echo "FAIL: no comparison of $lang-$shot.png" >&2; exit 1; }
    if [ "$differing" != 0 ]; then
      echo "FAIL: $lang-$shot.png differs from docs/screenshots in $differing pixels outside the clock" >&2
      failed=1
    fi
  done
done
[ "$failed" = 0 ] || exit 1
echo "all pictures as in docs/screenshots"
