# Shared set-up of the end-to-end tests: a private Xvfb display, a private config
# folder and runtime folder, and clean-up of everything the test started.
# Use: source "$(dirname "$0")/lib/common.sh"; start_xvfb 1024x768; ...

set -euo pipefail

E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
E2E_PIDS=()

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb with one screen of the given size (e.g. 1024x768) and colour depth (24
# unless given) and exports DISPLAY. The server picks a free display number itself
# (-displayfd), so tests started at once in parallel lanes never share one.
start_xvfb() {
  local size=$1 depth=${2:-24}
  start_x_server "$E2E_TMP/xvfb.log" Xvfb -screen 0 "${size}x${depth}" -nolisten tcp -noreset ||
    fail "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
}

# Starts an X server (the command $2..., which must take -displayfd) with its output in
# file $1, waits until it answers and exports DISPLAY. False when the server ended
# without a display; fails the test when it runs but stays silent.
start_x_server() {
  local log=$1 number=
  shift
  rm -f "$E2E_TMP/displayfd"
  mkfifo "$E2E_TMP/displayfd"
  "$@" -displayfd 3 3>"$E2E_TMP/displayfd" >"$log" 2>&1 &
  E2E_PIDS+=($!)
  X_SERVER_PID=$!
  # The server writes its display number once it listens: a deadline, not a fixed wait.
  read -r -t 60 number <"$E2E_TMP/displayfd" || true
  if [ -z "$number" ]; then
    kill -0 "$X_SERVER_PID" 2>/dev/null && fail "$1 gave no display number in a minute"
    return 1
  fi
  export DISPLAY=":$number"
  wait_until 30 xdpyinfo || fail "$1 does not answer on $DISPLAY"
}

# Runs the command $2... until it succeeds, for at most $1 seconds (a deadline, however
# slow each try is on a busy machine); true once it has succeeded.
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while true; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Takes screenshots of the root window into file $1 until two in a row are the same
# (nothing was half painted in it), for at most $2 seconds (default 30).
steady_shot() {
  local file=$1 limit=${2:-30} deadline before=
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while true; do
    import -window root "$file" || return 1
    local now
    now=$(identify -format '%#' "$file") || return 1
    [ "$now" = "$before" ] && return 0
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    before=$now
  done
}

# Prints how many pixels differ between the images $1 and $2 (ImageMagick's compare,
# with the further options $3...); fails the test when compare itself fails, so that a
# broken comparison never reads as "no difference" or as "changed".
differing_pixels() {
  local a=$1 b=$2 out code=0
  shift 2
  out=$(compare -metric AE "$@" "$a" "$b" null: 2>&1) || code=$?
  [ "$code" -le 1 ] || fail "compare $a $b: $out"
  awk -v n="${out%% *}" 'BEGIN { if (n !~ /^[0-9.e+]+$/) exit 1; printf "%d\n", n }' ||
    fail "compare $a $b printed no count: $out"
}

# Writes a registry file into the private config folder. Arguments: value lines
# such as '"Speed"=dword:00000005'.
write_store() {
  mkdir -p "$XDG_CONFIG_HOME/varnok-puzzle"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Varnok Puzzle]\r\n'
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '\r\n'
  } >"$XDG_CONFIG_HOME/varnok-puzzle/registry.reg"
}

store_file() { echo "$XDG_CONFIG_HOME/varnok-puzzle/registry.reg"; }

# Bytes of a binary value in the store, across its continuation lines.
hex_bytes() {
  [ -f "$(store_file)" ] || { echo 0; return; }
  tr -d '\r' <"$(store_file)" | awk -v name="\"$1\"=hex:" '
    index($0, name) == 1 { on = 1; $0 = substr($0, length(name) + 1) }
    on { more = sub(/\\$/, ""); gsub(/[ \t]/, ""); data = data $0; if (!more) on = 0 }
    END { print (data == "" ? 0 : split(data, parts, ",")) }'
}

# Starts the saver (binary $1) with its stderr kept in $E2E_TMP/stderr and waits for
# its window; SAVER_PID is its process.
start_saver() {
  "$1" /s 2>"$E2E_TMP/stderr" &
  SAVER_PID=$!
  E2E_PIDS+=("$SAVER_PID")
  wait_for_window "^Varnok Puzzle" >/dev/null || fail "no saver window"
  wait_until 30 screen_shows_something || fail "the saver's window shows nothing"
}

# Whether anything but black shows on the screen (the saver's board, say).
screen_shows_something() {
  local box
  box=$(import -window root png:- | convert - -format '%@' info:) || return 1
  case $box in 0x0* | "") return 1 ;; esac
}

# Ends the saver started by start_saver with Esc, the clean way out: exit code 0 and
# nothing on stderr.
leave_with_escape() {
  xdotool key Escape
  wait_exit "$SAVER_PID" 30 >/dev/null || fail "Esc did not end the program"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Esc"
  [ ! -s "$E2E_TMP/stderr" ] || fail "the program printed: $(cat "$E2E_TMP/stderr")"
}

# Waits until a window whose name matches $1 is mapped, for at most $2 seconds (default
# 30); prints its id.
wait_for_window() {
  local name=$1 limit=${2:-30} deadline id
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while true; do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Waits up to $2 seconds (default 30) for process $1 to end; prints its exit code and
# leaves it in EXIT_CODE. Call it in this shell, not inside $(...): a subshell cannot
# collect the exit status of its parent's child.
EXIT_CODE=
wait_exit() {
  local pid=$1 limit=${2:-30} i
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local code=0
      wait "$pid" || code=$?
      EXIT_CODE=$code
      echo "$code"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds for process $1, of any parent, to be gone (wait_exit, which
# collects an exit code, takes children of this shell only); false when it still runs.
process_gone() {
  local pid=$1 limit=$2 i
  for i in $(seq 1 $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# Starts a private PulseAudio server with one null sink in the sounds' own format
# (mono, 16 bits, 44100 Hz), points every audio client of this test at it, and records
# the sink's monitor into file $1 while a silent stream keeps the sink running, so the
# recording keeps real time between sounds. Skips the test when PulseAudio cannot run.
start_sound_recording() {
  local recording=$1 tool i
  for tool in pulseaudio pactl pacat parec sox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  export HOME="$E2E_TMP/home"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  mkdir -p "$HOME"
  # norewinds: when a stream joins, the sink would rewrite what it had already mixed, and
  # the monitor would lose the first milliseconds of the new sound.
  # A desktop's sound server runs at a raised priority (rtkit grants it): so do this one
  # and the streams that keep and record the sink, where the test may (as root), so that
  # a busy machine delays the recording less than the program's own sound.
  local raised=()
  [ "$(id -u)" = 0 ] && raised=(nice -n -10)
  "${raised[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-null-sink sink_name=nullsink format=s16le rate=44100 channels=1 norewinds=1" \
    --load=module-native-protocol-unix >"$E2E_TMP/pulse.log" 2>&1 &
  local pulse=$!
  E2E_PIDS+=("$pulse")
  for i in $(seq 1 300); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse" 2>/dev/null || skip "PulseAudio cannot run here: $(tail -n 3 "$E2E_TMP/pulse.log")"
    sleep 0.1
  done
  # Running but silent is a fault of the set-up, not a reason to pass.
  pactl info >/dev/null 2>&1 || fail "PulseAudio did not answer in 30 s: $(tail -n 3 "$E2E_TMP/pulse.log")"

  local format=(--raw --format=s16le --rate=44100 --channels=1 --latency-msec=20)
  "${raised[@]}" pacat --playback "${format[@]}" /dev/zero 2>"$E2E_TMP/pacat.log" &
  E2E_PIDS+=($!)
  "${raised[@]}" parec -d nullsink.monitor "${format[@]}" >"$recording" 2>"$E2E_TMP/parec.log" &
  SOUND_RECORDER=$!
  E2E_PIDS+=("$SOUND_RECORDER")
  # parec can take a second to start on a busy machine: wait for its first data.
  for i in $(seq 1 300); do
    [ -s "$recording" ] && break
    sleep 0.1
  done
  [ -s "$recording" ] || fail "the recorder got nothing from the monitor"
  sleep 0.3
}

stop_sound_recording() {
  kill -INT "$SOUND_RECORDER"
  wait "$SOUND_RECORDER" 2>/dev/null || true
}

# Analyses a recording (file $1) against the click POSUN and the buzz BLBE of the
# resources folder $2. Prints "buzz N" (BLBE's loud samples), one "click T" for every
# place the click is found whole (all 367 samples in a row: the null sink has the
# sounds' own format, so what it plays is recorded sample for sample), and then the
# remaining stretches of sound as "sound START END LOUD" (samples above -50 dB, gaps
# under 0.4 s bridged, as the sink may run short for a moment on a busy machine).
analyse_sounds() {
  local recording=$1 sounds=$2
  samples() { od -An -v -td2 -w2 "$@"; }
  sox "$sounds/POSUN.wav" -t raw - | samples >"$E2E_TMP/click.txt"
  sox "$sounds/BLBE.wav" -t raw - | samples >"$E2E_TMP/buzz.txt"
  samples "$recording" >"$E2E_TMP/heard.txt"
  awk -v loud=100 -v rate=44100 -f "$(dirname "${BASH_SOURCE[0]}")/sounds.awk" \
    "$E2E_TMP/click.txt" "$E2E_TMP/buzz.txt" "$E2E_TMP/heard.txt"
}

# Analyses the recording $1 against the sounds of folder $2 (analyse_sounds) into
# $E2E_TMP/analysis.txt and shows what was heard.
hear_sounds() {
  analyse_sounds "$1" "$2" >"$E2E_TMP/analysis.txt"
  echo "heard:"
  sed 's/^/  /' "$E2E_TMP/analysis.txt"
}

# Reads an analysis (file $1, from analyse_sounds) into CLICKS (the start of every whole
# click), HEARD (one "START END LOUD PLAYED" for every other sound) and BUZZ (BLBE's loud
# samples).
read_sounds() {
  mapfile -t CLICKS < <(awk '$1 == "click" { print $2 }' "$1")
  mapfile -t HEARD < <(awk '$1 == "sound" { print $2, $3, $4, $5 }' "$1")
  BUZZ=$(awk '$1 == "buzz" { print $2 }' "$1")
}

# Checks an analysis (file $1, from analyse_sounds) of the sequence POSUN, 0.7 s, PIVO,
# 1.5 s, POSUN, 0.7 s, BLBE: each click found whole, PIVO for about as long as it was let
# play and cut off by the second click, BLBE whole.
check_click_pivo_click_buzz() {
  local pivoStart pivoEnd buzzStart buzzEnd buzzLoud
  read_sounds "$1"
  [ "${#CLICKS[@]}" -eq 2 ] || fail "expected the click whole twice, found it ${#CLICKS[@]} times"
  [ "${#HEARD[@]}" -eq 2 ] || fail "expected PIVO and BLBE besides the clicks, found ${#HEARD[@]} sounds"
  read -r pivoStart pivoEnd _ pivoPlayed <<<"${HEARD[0]}"
  read -r buzzStart buzzEnd buzzLoud _ <<<"${HEARD[1]}"

  within "$(minus "$pivoStart" "${CLICKS[0]}")" 0.7 0.4 ||
    fail "PIVO started $(minus "$pivoStart" "${CLICKS[0]}") s after the click, not about 0.7 s"
  within "$pivoPlayed" 1.5 0.4 ||
    fail "PIVO played $pivoPlayed s, not about the 1.5 s before the second click"
  within "$(minus "${CLICKS[1]}" "$pivoEnd")" 0.05 0.055 ||
    fail "the second click came $(minus "${CLICKS[1]}" "$pivoEnd") s after PIVO stopped: it did not cut PIVO off"
  within "$(minus "$buzzStart" "${CLICKS[1]}")" 0.7 0.4 ||
    fail "BLBE started $(minus "$buzzStart" "${CLICKS[1]}") s after the second click, not about 0.7 s"
  [ "$buzzLoud" -eq "$BUZZ" ] || fail "BLBE was heard with $buzzLoud loud samples of its $BUZZ"
}

# within A B TOLERANCE: |A - B| <= TOLERANCE
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { exit !(a - b <= t && b - a <= t) }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a - b }'; }

# Starts Xorg with the dummy video driver on a free display number and exports DISPLAY:
# unlike Xvfb it has several outputs (DUMMY0..DUMMY15) that xrandr turns into monitors.
# Skips the test when Xorg cannot run here.
start_xorg_dummy() {
  command -v Xorg >/dev/null || skip "Xorg is not installed"
  local config="$E2E_TMP/xorg.conf"
  mkdir -p "$E2E_TMP/xorg.conf.d"
  cat >"$config" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3000 1200
  EndSubSection
EndSection
CONF
  start_x_server "$E2E_TMP/xorg.out" Xorg -config "$config" -configdir "$E2E_TMP/xorg.conf.d" \
    -noreset -nolisten tcp -logfile "$E2E_TMP/xorg.log" -novtswitch -sharevts ||
    skip "Xorg cannot run here: $(grep -E '\(EE\)|Fatal' "$E2E_TMP/xorg.log" | head -n 3)"
}

# Turns output $1 of the dummy driver on with a mode of $2 x $3 at $4,$5 (adds the mode
# when the output lacks it), or off when $2 is "off".
set_dummy_monitor() {
  local output=$1 width=$2 height=$3 x=${4:-0} y=${5:-0} name
  if [ "$width" = off ]; then
    xrandr --output "$output" --off
    return
  fi
  name="${width}x${height}_test"
  if ! xrandr | grep -q "^   $name "; then
    # A plain 60 Hz timing: the dummy driver takes any the monitor's ranges allow.
    xrandr --newmode "$name" $(( width * height * 60 / 1000000 + 1 )) \
      "$width" $((width + 8)) $((width + 16)) $((width + 24)) \
      "$height" $((height + 2)) $((height + 4)) $((height + 6)) 2>/dev/null || true
    xrandr --addmode "$output" "$name"
  fi
  xrandr --output "$output" --mode "$name" --pos "${x}x${y}"
}

# The title a window manager shows for window $1: _NET_WM_NAME (xdotool reads only the
# older WM_NAME).
window_title() {
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}

# Waits up to $2 seconds (default 30) for a mapped window whose _NET_WM_NAME is exactly
# $1; prints its id.
wait_for_title() {
  local title=$1 limit=${2:-30} i id
  for i in $(seq 1 $((limit * 10))); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
      if [ "$(window_title "$id")" = "$title" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Whether a mapped window has _NET_WM_NAME $1 right now.
title_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    [ "$(window_title "$id")" = "$1" ] && return 0
  done
  return 1
}

# Whether the game shows: its red frame around the board, at the 5 x 5 board's home on a
# 1024 x 768 screen.
in_game() {
  import -window root "$E2E_TMP/now.png"
  [ "$(convert "$E2E_TMP/now.png" -format '%[hex:p{330,152}]' info: | cut -c1-6)" = FF0000 ]
}

# XScreenSaver runs no saver as root: these run it as an unprivileged user. Copies the
# program $1 into a folder that user may read ($XSS_SHARED), writes a ~/.xscreensaver
# whose only saver is that copy with the options $2, and starts the daemon. Skips the
# test when the tools or the rights are missing.
XSS_USER=65534  # nobody
start_xscreensaver_as_user() {
  local program=$1 options=$2 tool i
  for tool in xscreensaver xscreensaver-command setpriv; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ "$(id -u)" = 0 ] || skip "needs root to run XScreenSaver as another, unprivileged user"
  XSS_SHARED="$E2E_TMP/xscreensaver"
  mkdir -p "$XSS_SHARED/home" "$XSS_SHARED/runtime"
  chmod 755 "$E2E_TMP" "$XSS_SHARED"
  chmod 700 "$XSS_SHARED/runtime"
  cp "$program" "$XSS_SHARED/varnok-puzzle"
  cat >"$XSS_SHARED/home/.xscreensaver" <<CONF
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
grabDesktopImages: False
timeout:	1:00:00
programs:	"Varnok Puzzle" $XSS_SHARED/varnok-puzzle $options \n
CONF
  chown -R "$XSS_USER:$XSS_USER" "$XSS_SHARED/home" "$XSS_SHARED/runtime"
  XSS_AS_USER=(setpriv --reuid="$XSS_USER" --regid="$XSS_USER" --clear-groups
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$XSS_SHARED/home"
    XDG_RUNTIME_DIR="$XSS_SHARED/runtime")
  as_xscreensaver_user xscreensaver --no-splash >"$E2E_TMP/daemon.log" 2>&1 &
  E2E_PIDS+=($!)
  for i in $(seq 1 300); do
    as_xscreensaver_user xscreensaver-command -time >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the daemon did not start: $(tail -n 5 "$E2E_TMP/daemon.log")"
}

# Runs a command as XScreenSaver's user, with its home and only the display: the
# command prefix XSS_AS_USER.
as_xscreensaver_user() { "${XSS_AS_USER[@]}" "$@"; }

# What the screen shows now, for the game's key tests on a 1024 x 768 screen: "game" (the
# game's red frame at the 5 x 5 board's home), "saver" (no frame there, but something
# besides black) or "black"; false when a screenshot or its reading fails, so that a
# broken tool never reads as "not in the game".
screen_state() {
  local file=$E2E_TMP/state.png corner box
  import -window root "$file" || return 1
  corner=$(convert "$file" -format '%[hex:p{330,152}]' info:) || return 1
  if [ "${corner:0:6}" = FF0000 ]; then echo game; return 0; fi
  box=$(convert "$file" -format '%@' info:) || return 1
  case $box in 0x0*) echo black ;; ?*) echo saver ;; *) return 1 ;; esac
}
in_saver() { [ "$(screen_state)" = saver ]; }

# Whether cell (row $1, column $2, from 0) of the game's 5 x 5 board at its home on a
# 1024 x 768 screen is the hole: all black.
game_cell_empty() {
  local mean
  import -window root "$E2E_TMP/cell.png" || return 1
  mean=$(convert "$E2E_TMP/cell.png" -crop "60x80+$((340 + 72 * $2))+$((162 + 92 * $1))" +repage \
    -format '%[fx:int(mean*255)]' info:) || return 1
  [ "$mean" = 0 ]
}

# Clicks the tile in cell (row $1, column $2) of the game's board at its home, which must
# lie beside the hole, and waits up to 30 s until it has slid away (the cell is the hole).
# The program handles its input in order, so once the tile has moved every key and click
# given before the click has been handled too: a sync point before judging that some
# input did nothing.
slide_tile() {
  xdotool mousemove $((368 + 72 * $2)) $((200 + 92 * $1)) click 1
  wait_until 30 game_cell_empty "$1" "$2"
}

# Waits up to $5 seconds (default 30) until the recording $1, analysed so far against the
# sounds of folder $2 (analyse_sounds), holds at least $3 whole clicks and $4 other sounds,
# the last of them followed by half a second of quiet (more than the gaps the analysis
# bridges): what was played has then all reached the recording, however late the sound
# server passed it on. The test then judges the whole recording.
wait_for_sounds() {
  local limit=${5:-30}
  wait_until "$limit" sounds_so_far "$@" || fail "the recording did not come to hold $3 clicks and $4 other sounds in $limit s: $(tr '\n' ' ' <"$E2E_TMP/so-far.txt" 2>/dev/null)"
}
sounds_so_far() {
  local snapshot=$E2E_TMP/so-far.raw bytes
  cp "$1" "$snapshot" || return 1
  bytes=$(stat -c %s "$snapshot") || return 1
  truncate -s $((bytes / 2 * 2)) "$snapshot" || return 1
  analyse_sounds "$snapshot" "$2" >"$E2E_TMP/so-far.txt" || return 1
  awk -v clicks="$3" -v sounds="$4" -v samples=$((bytes / 2)) -v rate=44100 -v click=367 '
    $1 == "click" { c++; end = $2 + click / rate; if (end > last) last = end }
    $1 == "sound" { s++; if ($3 > last) last = $3 }
    END { exit !(c >= clicks && s >= sounds && samples / rate - last >= 0.5) }' "$E2E_TMP/so-far.txt"
}
