#!/usr/bin/env bash
set -euo pipefail
game_dir=$1
shots=$2
source "$(dirname "$0")/common.sh"
copy_game "$game_dir"
returning_player
# Mean brightness 0..1 of a screenshot of one window.
brightness() { import -window "$1" "$2" && convert "$2" -colorspace Gray -format '%[fx:mean]' info:; }

"$work/game/stormcrest" &
pid=$!

launcher=$(find_window --name 'StormcrestLight Ver1.1' 150) || fail "the launcher did not appear"
sleep 0.5
xdotool mousemove --window "$launcher" 88 396 click 1

# The game window's title is UTF-8 only, which xdotool does not match; its class is plain.
game=$(find_window --class '^stormcrest$' 150) || fail "the game window did not appear after the start button"
xdotool search --onlyvisible --name 'StormcrestLight Ver1.1' >/dev/null 2>&1 && fail "the launcher stayed visible"
geometry=$(xdotool getwindowgeometry "$game")
echo "$geometry" | grep -q 'Geometry: 640x480\|Geometry: 1280x960' || fail "game window size: $geometry"

sleep 1
splash=$(brightness "$game" "$work/opening.png")
sleep 4
title=$(brightness "$game" "$work/title.png")
if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work"/*.png "$shots"/; fi
echo "opening brightness $splash, title brightness $title"
awk -v b="$splash" 'BEGIN { exit !(b > 0.001) }' || fail "the opening splash is black"
awk -v b="$title" 'BEGIN { exit !(b > 0.001) }' || fail "the title scene is black"
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
[ -s "$work/game/ERRORS.LOG" ] && fail "errors were logged: $(cat "$work/game/ERRORS.LOG")"
echo "PASS"
