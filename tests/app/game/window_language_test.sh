#!/usr/bin/env bash
# A window's first start speaks the desktop's language (LANG), keeps it in the save, and a later
# start under another LANG follows the save.
#   window_language_test.sh SCRAPTOWN
# Exits 77 (skipped) without xvfb-run.
set -euo pipefail
game="$1"
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
saved() {
  python3 -c 'import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select value from entries where key = ?", ("settings.language",)).fetchone()
print(row[0] if row else "(none)")' "$work/save.db"
}
run() { env -u LC_ALL -u LC_MESSAGES LANG="$1" xvfb-run -a -s "-screen 0 540x960x24" "$game" --seconds 2 --scene 1 --mute --save-dir "$work" > "$work/out" 2>&1; }
run de_AT.UTF-8
[ "$(saved)" = "de" ] || { echo "a first start under de_AT.UTF-8 saved $(saved)"; cat "$work/out"; exit 1; }
run ru_RU.UTF-8
[ "$(saved)" = "de" ] || { echo "a later start under ru_RU.UTF-8 saved $(saved)"; exit 1; }
echo "first start: de, kept over a start under ru_RU"
