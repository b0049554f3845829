# Shared set-up of the Wayland end-to-end tests: a headless sway (pixman renderer, no
# input devices) run by an unprivileged user, since sway refuses to run as root, with a
# private runtime folder that user owns; the program, the pointer client and the tools
# run as that user too. Source after common.sh:
#   source "$(dirname "$0")/lib/wayland.sh"; start_sway 1024x768; ...
# Needs VIRTUAL_POINTER (the test client's path) in the environment.

for tool in sway swaymsg swaybg grim wtype Xwayland setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[ -x "${VIRTUAL_POINTER:-}" ] || fail "VIRTUAL_POINTER names no program"

# Root runs everything as nobody; any other user runs it as itself.
WL_UID=$(id -u)
[ "$WL_UID" = 0 ] && WL_UID=65534
WL_GID=$(id -g)
[ "$(id -u)" = 0 ] && WL_GID=65534
chmod 711 "$E2E_TMP"
WL_DIR=$E2E_TMP/wl                # the user's home; screenshots land here
WL_RUNTIME=$E2E_TMP/wl-runtime    # the user's XDG_RUNTIME_DIR
mkdir -p "$WL_DIR/bin" "$WL_DIR/config" "$WL_RUNTIME"
chmod 700 "$WL_RUNTIME"
# The programs are copied where that user may run them, whatever the checkout's rights.
cp "$1" "$WL_DIR/bin/varnok-puzzle"
cp "$(dirname "$1")"/varnok-sound.so "$WL_DIR/bin/" 2>/dev/null || true
cp "$VIRTUAL_POINTER" "$WL_DIR/bin/virtual_pointer"
# A sanitizer build's options reach the program too, its leak suppressions copied where
# the test's user can read them.
SANITIZER_ENV=()
if [ -n "${LSAN_OPTIONS:-}" ]; then
  lsan_options=$LSAN_OPTIONS
  if [[ $lsan_options =~ suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[1]}" "$WL_DIR/lsan.supp"
    lsan_options=${lsan_options/${BASH_REMATCH[1]}/$WL_DIR/lsan.supp}
  fi
  SANITIZER_ENV+=("LSAN_OPTIONS=$lsan_options")
fi
for variable in ASAN_OPTIONS UBSAN_OPTIONS; do
  if [ -n "${!variable:-}" ]; then SANITIZER_ENV+=("$variable=${!variable}"); fi
done
chown -R "$WL_UID:$WL_GID" "$WL_DIR" "$WL_RUNTIME"
PROGRAM=$WL_DIR/bin/varnok-puzzle
WAYLAND_DISPLAY=
SWAYSOCK=
X_DISPLAY=
SESSION_BUS=

# The command prefix that runs a program as the test's user in the session's
# environment (nothing else of ours): USER_COMMAND.
user_command() {
  USER_COMMAND=()
  [ "$(id -u)" = 0 ] && USER_COMMAND=(setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups)
  USER_COMMAND+=(env -i HOME="$WL_DIR" XDG_RUNTIME_DIR="$WL_RUNTIME" XDG_CONFIG_HOME="$WL_DIR/config"
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY}
    ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} ${X_DISPLAY:+DISPLAY=$X_DISPLAY}
    ${SESSION_BUS:+DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS} "${SANITIZER_ENV[@]}")
}
as_user() { user_command; "${USER_COMMAND[@]}" "$@"; }
# The same in the background; LAST_PID is the program's own process, stopped at the end.
spawn_as_user() {
  user_command
  "${USER_COMMAND[@]}" "$@" <&0 &  # the caller's stdin, not the /dev/null of a background job
  LAST_PID=$!
  E2E_PIDS+=("$LAST_PID")
}

# Writes the saver's store (value lines as in common.sh's write_store) for the user.
write_user_store() {
  XDG_CONFIG_HOME=$WL_DIR/config write_store "$@"
  chown -R "$WL_UID:$WL_GID" "$WL_DIR/config"
}

# The desktop's colour: whatever shows it is not covered.
DESKTOP_COLOUR='#3366cc'

# Starts sway with one output of size $1 (e.g. 1024x768) at 0,0; a second output made
# later by add_output gets size $2 (default 800x600) to the right of the first. Xwayland
# starts with sway; X_DISPLAY names it.
start_sway() {
  local first=$1 second=${2:-800x600} deadline
  SWAY_FIRST=$first
  SWAY_SECOND=$second
  cat >"$WL_DIR/sway.conf" <<CONF
output HEADLESS-1 mode $first position 0 0
output HEADLESS-2 mode $second position ${first%x*} 0
output * bg $DESKTOP_COLOUR solid_color
default_border none
focus_follows_mouse no
xwayland force
exec echo \$DISPLAY >$WL_DIR/x-display
CONF
  chown "$WL_UID:$WL_GID" "$WL_DIR/sway.conf"
  spawn_as_user env WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$WL_DIR/sway.conf" >"$E2E_TMP/sway.log" 2>&1
  # Up to 30 s: sway, Xwayland and the IPC socket may come slowly on a busy machine.
  local sway=$LAST_PID
  deadline=$(($(date +%s%N) + 30000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ] && kill -0 "$sway" 2>/dev/null; do
    SWAYSOCK=$(ls "$WL_RUNTIME"/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
    WAYLAND_DISPLAY=$(cd "$WL_RUNTIME" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1 || true)
    if [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] && [ -s "$WL_DIR/x-display" ] &&
       as_user swaymsg -t get_outputs >/dev/null 2>&1; then
      X_DISPLAY=$(cat "$WL_DIR/x-display")
      [ -n "$X_DISPLAY" ] || fail "sway started no Xwayland: $(tail -n 5 "$E2E_TMP/sway.log")"
      # The pointer stays with the session; commands go through a pipe the test keeps.
      # (Opened for reading and writing, the pipe waits for no reader.)
      mkfifo "$WL_DIR/pointer"
      chown "$WL_UID:$WL_GID" "$WL_DIR/pointer"
      exec {POINTER_FD}<>"$WL_DIR/pointer"
      spawn_as_user "$WL_DIR/bin/virtual_pointer" <"$WL_DIR/pointer" >"$WL_DIR/pointer.out" 2>&1
      return 0
    fi
    sleep 0.1
  done
  fail "sway did not start: $(tail -n 5 "$E2E_TMP/sway.log")"
}

# Adds the second output; waits up to 30 s until sway lists it.
add_output() {
  as_user swaymsg create_output >/dev/null
  TWO_OUTPUTS=1
  wait_until 30 eval 'as_user swaymsg -t get_outputs | grep -q "\"HEADLESS-2\""' || fail "no second output"
}

# Sends one line to the pointer client: "move X Y" (layout coordinates), "click".
pointer() {
  local layout_width=${SWAY_FIRST%x*} layout_height=${SWAY_FIRST#*x}
  if [ -n "${TWO_OUTPUTS:-}" ]; then
    layout_width=$((layout_width + ${SWAY_SECOND%x*}))
    [ "${SWAY_SECOND#*x}" -gt "$layout_height" ] && layout_height=${SWAY_SECOND#*x}
  fi
  case $1 in
    move) echo "move $2 $3 $layout_width $layout_height" >&"$POINTER_FD" ;;
    *) echo "$*" >&"$POINTER_FD" ;;
  esac
  sleep 0.15
}

# Types with wtype; without a delay first the compositor drops the key.
keys() { as_user wtype -s 800 "$@"; }

# Screenshot of output $1 into $2 (a file name in the user's home); with "cursor" as
# $3 the pointer is drawn into it. Prints the path.
shot() {
  local file=$WL_DIR/$2.png flag=()
  [ "${3:-}" = cursor ] && flag=(-c)
  as_user grim "${flag[@]}" -o "$1" "$file" || fail "grim failed on $1"
  echo "$file"
}

# Fraction of screenshot $1 (area $2, default all) that is not black / is desktop.
lit_part() {
  convert "$1" ${2:+-crop "$2" +repage} -fill white +opaque black -format '%[fx:mean]' info:
}
desktop_part() {
  convert "$1" ${2:+-crop "$2" +repage} -fill black +opaque "$DESKTOP_COLOUR" -fill white \
    -opaque "$DESKTOP_COLOUR" -format '%[fx:mean]' info:
}

# Whether the pointer is drawn at output-local point ($2, $3) of output $1 (the
# compositor draws it into the output, so every screenshot has it): some pixel of the
# 24 x 28 box around the point (where an arrow cursor is drawn) is neither black nor the desktop's colour. The
# saver is black there unless its board lies under the point; then nothing can be told
# and the answer is no, with a note.
cursor_shows_at() {
  local output=$1 x=$2 y=$3 file box=24x28+$(($2 - 4))+$(($3 - 4)) board
  file=$(shot "$output" near-cursor)
  [ "$(convert "$file" -crop "$box" +repage -fill black -opaque "$DESKTOP_COLOUR" \
       -fill white +opaque black -format '%[fx:maxima]' info:)" != 0 ] || return 1
  # The lit area of the output without the box: the board, if any.
  board=$(convert "$file" -fill black -draw "rectangle $((x - 8)),$((y - 8)) $((x + 27)),$((y + 31))" \
            -fill black -opaque "$DESKTOP_COLOUR" -fill white +opaque black -format '%@' info: 2>/dev/null || true)
  if [ -n "$board" ] && awk -v b="$board" -v x="$x" -v y="$y" 'BEGIN {
       split(b, p, /[x+]/); exit !(p[1] > 0 && x + 20 > p[3] && x - 4 < p[3] + p[1] && y + 24 > p[4] && y - 4 < p[4] + p[2]) }'; then
    echo "note: the board lies under the pointer at $x,$y of $output; the pointer is not looked for"
    return 1
  fi
  cp "$file" "$WL_DIR/cursor-seen-$output.png"
  return 0
}

# The process of the program started as the user: its pid, for wait_exit.
start_program() {
  spawn_as_user env "$@" 2>"$E2E_TMP/stderr"
  PROGRAM_PID=$LAST_PID
}

# Waits up to $2 seconds (default 30) until sway shows a window titled $1 (a grep
# pattern on the tree).
sway_window_shown() { as_user swaymsg -t get_tree | grep -q "\"name\": \"$1"; }
wait_for_sway_window() { wait_until "${2:-30}" sway_window_shown "$1"; }

# Sends "sync" to the pointer client and waits up to 30 s for its answer: the compositor
# has then taken every pointer event sent before (and passed it on to the window under
# the pointer).
pointer_sync() {
  local before
  before=$(grep -c '^ok$' "$WL_DIR/pointer.out" 2>/dev/null || true)
  echo sync >&"$POINTER_FD"
  pointer_answered() { [ "$(grep -c '^ok$' "$WL_DIR/pointer.out")" -gt "$1" ]; }
  wait_until 30 pointer_answered "${before:-0}"
}

# Whether the program PROGRAM_PID still runs once output $1 has changed twice (two
# steps of the saver drawn, for up to 30 s each): it has been through its event loop
# since the input given before, so an input that would end it has been handled. The
# input must have reached the compositor first (pointer_sync; wtype returns once it has).
runs_on_after_two_steps() {
  local output=$1 step before
  for step in 1 2; do
    before=$(shot "$output" before-step)
    changed_or_ended() {
      kill -0 "$PROGRAM_PID" 2>/dev/null || return 0
      [ "$(differing_pixels "$before" "$(shot "$output" after-step)")" -gt 0 ]
    }
    wait_until 30 changed_or_ended || fail "output $output did not change in 30 s"
  done
  kill -0 "$PROGRAM_PID" 2>/dev/null
}

# The game's dialogs on Wayland are drawn inside the full-screen window, where sway keeps
# the keyboard: each shows a title bar in the style's highlight colour, which the game and
# the board have not. How many pixels of it output HEADLESS-1 shows, and whether a
# dialog shows.
HIGHLIGHT="#308cc6"  # Qt's Fusion style, Qt's own on Wayland
title_bar_pixels() {
  convert "$(shot HEADLESS-1 dialog)" -fill black +opaque "$HIGHLIGHT" \
    -fill white -opaque "$HIGHLIGHT" -format '%[fx:round(mean*w*h)]' info:
}
title_bar_shown() { local n; n=$(title_bar_pixels) && [ "$n" -gt 1000 ]; }
title_bar_gone() { local n; n=$(title_bar_pixels) && [ "$n" -le 1000 ]; }
