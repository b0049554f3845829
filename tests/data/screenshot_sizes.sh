#!/usr/bin/env bash
# The AppStream file states the size of every screenshot it lists: each stated width and
# height must be that of the picture of the same name in docs/screenshots/, the files the
# home page serves.
# Use: screenshot_sizes.sh [metainfo template] [screenshot folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
metainfo=${1:-data/org.varnok.puzzle.metainfo.xml.in}
folder=${2:-docs/screenshots}
command -v identify >/dev/null || { echo "FAIL: identify (ImageMagick) is not installed"; exit 1; }

images=$(grep -o '<image [^>]*>[^<]*</image>' "$metainfo" || true)
[ -n "$images" ] || { echo "FAIL: no screenshot images in $metainfo"; exit 1; }
failures=0
while IFS= read -r image; do
  width=$(sed -n 's/.* width="\([0-9]*\)".*/\1/p' <<<"$image")
  height=$(sed -n 's/.* height="\([0-9]*\)".*/\1/p' <<<"$image")
  name=$(sed -n 's|.*>[^<]*/\([^/<]*\)</image>|\1|p' <<<"$image")
  file=$folder/$name
  if [ ! -f "$file" ]; then
    echo "FAIL: $name is listed but $file does not exist"
    failures=$((failures + 1))
    continue
  fi
  real=$(identify -format '%wx%h' "$file")
  if [ "${width}x$height" != "$real" ]; then
    echo "FAIL: $name is stated as ${width}x$height, the file is $real"
    failures=$((failures + 1))
  else
    echo "$name: $real"
  fi
done <<<"$images"
[ "$failures" = 0 ] || exit 1
echo "PASS"
