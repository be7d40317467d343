#!/usr/bin/env bash
# The game as a process among others: a second copy on the same save folder refuses and leaves
# it alone; TERM, INT and HUP each end a game that is saving as a quit does (save settled, log
# line naming the signal, summary printed, exit 0); a kill -9 leaves no lock behind.
#   stop_and_lock_test.sh SCRAPTOWN
set -uo pipefail
set -m # background games get their own process group, so INT is not ignored in them
game="$1"
work="$(mktemp -d)"
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A long autopilot game in $1 that has committed something; its pid in $pid.
start_game() {
  "$game" --headless --autopilot --play-on --seconds 1000000 --save-dir "$1" > "$1/out" 2> "$1/err" &
  pid=$!
  for _ in $(seq 1 100); do
    [ -s "$1/save.db-wal" ] && grep -q "tutorial step" "$1/out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the game in $1 saved nothing in 10 s"
}

for sig in TERM INT HUP; do
  dir="$work/$sig"
  mkdir -p "$dir"
  start_game "$dir"
  # A second copy: refused with the folder's name, exit non-zero, the first one's files untouched.
  before=$(ls "$dir")
  second_log=$(cat "$dir/scraptown.log")
  "$game" --headless --seconds 2 --fresh --save-dir "$dir" > "$work/second.out" 2> "$work/second.err"
  rc=$?
  [ "$rc" -ne 0 ] || fail "$sig: a second copy on the same folder exited 0"
  grep -q "\"$dir\" is in use by another copy of the game" "$work/second.err" ||
    fail "$sig: the second copy did not name the folder in use: $(cat "$work/second.err")"
  [ "$(ls "$dir")" = "$before" ] || fail "$sig: the second copy changed the folder: $(ls "$dir")"
  grep -qF "$second_log" "$dir/scraptown.log" || fail "$sig: the second copy moved the first one's log"

  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc, not 0"
  grep -q "^money [0-9-]*, level index" "$dir/out" || fail "SIG$sig: no summary line: $(tail -2 "$dir/out")"
  grep -q "stopped by SIG$sig: the game saves and quits" "$dir/scraptown.log" || fail "SIG$sig: no log line naming it"
  [ ! -s "$dir/save.db-wal" ] || fail "SIG$sig: the write-ahead log was left with $(stat -c %s "$dir/save.db-wal") bytes"
  # The --fresh second copy must not have erased the save.
  [ "$(sqlite3 "$dir/save.db" "SELECT count(*) FROM entries" 2>/dev/null || echo 1)" -gt 0 ] ||
    fail "SIG$sig: the save is empty"
done

# A game killed outright: the kernel lets go of its lock, and the next game plays.
dir="$work/kill"
mkdir -p "$dir"
start_game "$dir"
kill -9 "$pid"
wait "$pid" 2>/dev/null
"$game" --headless --seconds 1 --save-dir "$dir" > "$work/after.out" 2> "$work/after.err" ||
  fail "after a kill -9 the next game was refused: $(cat "$work/after.err")"

# The window game too (SDL keeps the game's handlers), where a virtual X server is at hand.
if command -v xvfb-run >/dev/null; then
  dir="$work/window"
  mkdir -p "$dir"
  cat > "$work/window.sh" <<INNER
#!/usr/bin/env bash
"$game" --scene 1 --mute --save-dir "$dir" > "$dir/out" 2> "$dir/err" &
pid=\$!
sleep 3
kill -HUP \$pid
wait \$pid
echo "exit \$?" >> "$dir/out"
INNER
  chmod +x "$work/window.sh"
  xvfb-run -a -s "-screen 0 540x960x24" "$work/window.sh"
  grep -q "^exit 0" "$dir/out" || fail "window SIGHUP: $(tail -1 "$dir/out")"
  grep -q "^money [0-9-]*, level index" "$dir/out" || fail "window SIGHUP: no summary line"
  grep -q "stopped by SIGHUP" "$dir/scraptown.log" || fail "window SIGHUP: no log line naming it"
fi

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
