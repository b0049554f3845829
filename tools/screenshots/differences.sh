# How two screenshots of scripts/screenshots.sh differ, as the test that makes them
# again judges it (sourced by both).
# screenshot_differences WANT GOT: the number of pixels that differ. The pictures that
# show the game clock (the game, the win, the name dialog, the top five) are compared
# outside the clock's text and the top five's time column, which differ between runs.
screenshot_differences() {
  local want=$1 got=$2 masks=() out= code=0
  case $(basename "$want" .png) in
    *-saver | *-settings) ;;
    # The clock's text beside the board (design area at (80, 60) of 800 x 600), and the
    # time column of the centred top five.
    *) masks=(-fill black -draw "rectangle 96,215 300,255" -draw "rectangle 280,230 345,360") ;;
  esac
  local folder
  folder=$(mktemp -d)
  convert "$want" "${masks[@]}" "$folder/want.png" && convert "$got" "${masks[@]}" "$folder/got.png" &&
    out=$(compare -metric AE "$folder/want.png" "$folder/got.png" null: 2>&1) || code=$?
  rm -rf "$folder"
  if [ "$code" -gt 1 ] || [ -z "$out" ]; then
    echo "compare $want $got: $out" >&2
    return 2
  fi
  echo "${out%% *}"
}
