#!/usr/bin/env bash
# Started on idle in a Wayland session, as swayidle runs it (timeout N 'varnok-puzzle
# /s'): the saver opens; a pointer move that does not end it (the leaving rules let the
# first ones pass) resets the compositor's idle timer, the next timeout starts /s again,
# and that second copy ends at once, leaving exactly the first one running, which a key
# then ends.
# Use: wayland_idle.sh <path-of-varnok-puzzle>   (VIRTUAL_POINTER: the pointer client)

source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/wayland.sh" "$1"
command -v swayidle >/dev/null || fail "swayidle is not installed (scripts/setup.sh installs it)"

start_sway 1024x768
pointer move 700 600
spawn_as_user swayidle timeout 2 "$PROGRAM /s; echo ended \$? >>$WL_DIR/idle.log" >"$E2E_TMP/swayidle.log" 2>&1

# The saver processes of this test's session. A task whose parent is itself a copy is not
# another saver: LeakSanitizer's tracer, cloned at exit in a sanitizer build, looks like one.
copies() {
  local pids
  pids=$(pgrep -u "$WL_UID" -f "^$PROGRAM /s" | tr '\n' ' ') || true
  for pid in $pids; do
    case " $pids " in *" $(ps -o ppid= -p "$pid" | tr -d ' ') "*) ;; *) echo "$pid" ;; esac
  done
}

wait_for_sway_window "Varnok Puzzle" || fail "swayidle started no saver"
one_copy() { [ "$(copies | wc -w)" = 1 ]; }
wait_until 30 one_copy || fail "expected one saver, found: $(copies)"
first=$(copies)

pointer move 650 550  # not yet activity: the saver stays, the idle timer starts again
# The next timeout (2 s on) starts a second /s, which must end at once with exit 0;
# meanwhile count the copies seen at once. Up to 30 s for that end to be reported.
most=1
second_ended() {
  local now
  now=$(copies | wc -w)
  [ "$now" -gt "$most" ] && most=$now
  grep -q '^ended 0$' "$WL_DIR/idle.log" 2>/dev/null
}
wait_until 30 second_ended || fail "no second /s ran and ended with exit 0: $(cat "$WL_DIR/idle.log" 2>/dev/null)"
[ "$(copies)" = "$first" ] || fail "the saver running now is not the first one: $(copies)"
echo "most copies seen at once: $most"
[ "$most" -le 2 ] || fail "$most copies ran at once"

keys x
no_copies() { [ -z "$(copies)" ]; }
wait_until 30 no_copies || fail "the saver did not leave on a key"
echo "PASS"
