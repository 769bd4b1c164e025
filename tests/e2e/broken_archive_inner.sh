#!/usr/bin/env bash
set -euo pipefail
game_dir=$1
source "$(dirname "$0")/common.sh"
copy_game "$game_dir"
returning_player

# The last picture before the manifest spoilt in place: every picture before it reads.
archive="$work/game/img.dat"
last=$(zipinfo -v "$archive" | awk '/offset of local header/ { o[n++] = $NF } END { print o[n - 2] }')
printf '\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff' |
  dd of="$archive" bs=1 seek=$((last + 200)) conv=notrunc status=none

"$work/game/stormcrest" &
pid=$!
box=$(find_window --name '^Stormcrest$' 150) || fail "no message box"
xdotool search --onlyvisible --name 'StormcrestLight Ver1.1' >/dev/null 2>&1 && fail "the launcher stayed with the box"
xdotool search --onlyvisible --class '^stormcrest$' >/dev/null 2>&1 && fail "the game window was shown"
# Its one button, OK, sits in the lower right corner.
read -r w h < <(xdotool getwindowgeometry "$box" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
xdotool mousemove --window "$box" $((w - 60)) $((h - 24)) click 1
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 1 ] || fail "exit code $code, not 1"
grep -q 'img.dat: entry cross.png' "$work/game/ERRORS.LOG" || fail "the log does not name the picture: $(cat "$work/game/ERRORS.LOG")"
echo "PASS"
