#!/usr/bin/env bash
# Replays the pinned session (autopilot.rec beside this script) and holds its state hash to the
# one committed beside it (autopilot.hash): any change that moves the game's outcome shows here.
#   check_pinned.sh native SCRAPTOWN
#   check_pinned.sh browser NODE SCRAPTOWN_SIM_JS CONTENT_DIR
# The browser check exits 77 (skipped) with SCRAP_SKIP_WEB=1 or when the web preset is not built.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
recording="$here/autopilot.rec"
pinned="$(tr -d '[:space:]' < "$here/autopilot.hash")"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
case "$build" in
  native)
    "$2" --replay "$recording" --save-dir "$work" > "$work/out" 2> "$work/err"
    code=$? ;;
  browser)
    if [ "${SCRAP_SKIP_WEB:-0}" = 1 ]; then echo "skipped: SCRAP_SKIP_WEB=1 leaves the browser build out"; exit 77; fi
    if [ ! -f "$3" ]; then echo "skipped: the browser build is not built ($3; scripts/build web builds it)"; exit 77; fi
    "$2" --no-experimental-fetch "$3" "$4" --replay "$recording" > "$work/out" 2> "$work/err"
    code=$? ;;
  *) echo "check_pinned.sh: native or browser, not \"$build\"" >&2; exit 2 ;;
esac
line="$(tail -n 1 "$work/out")"
got="$(sed -n 's/.*, state hash \([0-9a-f]\{16\}\)$/\1/p' <<< "$line")"
if [ "$code" != 0 ] || [ -z "$got" ]; then
  echo "the $build replay of $recording failed (exit $code):"
  cat "$work/out" "$work/err"
  exit 1
fi
echo "$build replay: $line"
if [ "$got" = "$pinned" ]; then
  echo "$build replay: state hash $got, as pinned"
  exit 0
fi
cat <<MSG
The pinned session's state hash moved in the $build build: it came to $got, the pin is $pinned
($here/autopilot.hash).
- If this change is meant to move the game's outcome, pin it anew with one command,
    scripts/repin            (the same recording, its new hash; --record records the session anew)
  and say in that commit's message why the outcome moved.
- If it is not meant, find the first frame where the runs part: compare
    scraptown --replay tests/replay/autopilot.rec --trace-hashes
  from before and after the change (or, when only the browser build parts, with
    scripts/web --replay tests/replay/autopilot.rec --trace-hashes).
MSG
if [ "$build" = browser ]; then
  echo "- This check plays build/web as it was last built: after a change to the game, scripts/build web"
  echo "  (or scripts/test, which builds it) brings it up to date."
fi
exit 1
