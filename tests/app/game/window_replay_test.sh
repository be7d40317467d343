#!/usr/bin/env bash
# A window session recorded under a virtual X server, a thumb dragged on its joystick by xdotool,
# then replayed headless: the replay must end on the recorded session's state hash.
#   window_replay_test.sh SCRAPTOWN
# Exits 77 (skipped) without xvfb-run or xdotool.
set -euo pipefail
game="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/session.sh" <<INNER
#!/usr/bin/env bash
"$game" --record "$work/window.txt" --seconds 5 --scene 1 --save-dir "$work" > "$work/window.out" 2>/dev/null &
pid=\$!
for i in \$(seq 1 100); do
  win=\$(xdotool search --name "Scrap Town" 2>/dev/null | head -1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
sleep 1
xdotool mousemove --window "\$win" 270 750 mousedown 1
for i in \$(seq 1 25); do xdotool mousemove --window "\$win" \$((270 - i * 2)) \$((750 - i * 3)); sleep 0.08; done
sleep 1.5
xdotool mouseup 1
wait \$pid
INNER
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 540x960x24" "$work/session.sh"
grep -q "^pointer" "$work/window.txt" || { echo "the window session recorded no pointer"; exit 1; }
"$game" --replay "$work/window.txt" --save-dir "$work" > "$work/replay.out" 2>/dev/null
cat "$work/window.out" "$work/replay.out"
window_hash="$(grep -o 'state hash [0-9a-f]*' "$work/window.out")"
replay_hash="$(grep -o 'state hash [0-9a-f]*' "$work/replay.out")"
[ -n "$window_hash" ] && [ "$window_hash" = "$replay_hash" ] || { echo "the replay ended elsewhere"; exit 1; }
