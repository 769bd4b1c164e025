#!/usr/bin/env bash
set -euo pipefail
game_dir=$1
source "$(dirname "$0")/common.sh"
copy_game "$game_dir"

# No goal unit: the mission is won at once, so the flight ends by itself.
printf '[GENERAL]\nMAPNAME=fly\nSTART_X=8000\nSTART_Y=8000\n[UNIT0]\nKIND=P40\nSTART_X=20000\nSTART_Y=20000\n' > "$work/won.msr"
"$work/game/stormcrest-msr" "$work/won.msr" -o "$work/won.mis" >/dev/null 2>&1
"$work/game/stormcrest" --fly "$work/won.mis" --aircraft 16 --difficulty 1 &
pid=$!
game=
for _ in $(seq 50); do
  game=$(xdotool search --onlyvisible --class '^stormcrest$' 2>/dev/null | head -n 1 || true)
  [ -n "$game" ] && break
  sleep 0.2
done
[ -n "$game" ] || fail "the game window did not appear"
xdotool search --onlyvisible --name 'StormcrestLight Ver1.1' >/dev/null 2>&1 && fail "the launcher was shown"
sleep 4
import -window "$game" "$work/flight.png"
bright=$(convert "$work/flight.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$bright" 'BEGIN { exit !(b > 0.05) }' || fail "the flight is not on the screen (brightness $bright)"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game went on after the flight"
wait "$pid" || fail "the game ended with an error"
pid=
[ -s "$work/game/ERRORS.LOG" ] && fail "errors were logged: $(cat "$work/game/ERRORS.LOG")"
# Bad arguments are refused before any window opens.
set +e
timeout 10 "$work/game/stormcrest" --fly "$work/won.mis" --aircraft 3 2>/dev/null
code=$?
set -e
[ "$code" = 2 ] || fail "a type that is no selectable aircraft gave exit code $code"
echo "PASS"
