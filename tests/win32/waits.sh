# Waiting with a deadline, for the Wine tests: a busy machine makes every step slow, so a
# test waits for the state it checks rather than for a fixed time. A deadline only costs
# time when the test fails.
# Use: source "$(dirname "$0")/waits.sh" (after set -euo pipefail and a fail function).

# Runs the command $2... until it succeeds, for at most $1 seconds however slow each try
# is; true once it has succeeded. Its output is dropped.
wait_for() {
  local limit=$1 deadline
  shift
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while true; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Prints how many pixels differ between the images $1 and $2; fails the test when compare
# itself fails (status 2) or prints no count, so that a broken comparison never reads as
# "same" or as "changed".
differing() {
  local out status=0
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || status=$?
  [ "$status" -le 1 ] || fail "compare $1 $2: $out"
  awk -v n="${out%% *}" 'BEGIN { if (n !~ /^[0-9.e+]+$/) exit 1; printf "%d\n", n }' ||
    fail "compare $1 $2 printed no count: $out"
}

# Milliseconds a command $1... takes (its status is its own business: only its time counts).
milliseconds() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  echo $((($(date +%s%N) - start) / 1000000))
}

# How long Wine takes right now to start a program that does nothing and end it, in ms:
# the slower of two runs. Claims about how soon a program ends are made against this,
# measured in the same run, since a busy machine slows every Wine start alike.
wine_noop_ms() {
  local a b
  a=$(milliseconds wine cmd /c exit 0)
  b=$(milliseconds wine cmd /c exit 0)
  echo $((a > b ? a : b))
}
