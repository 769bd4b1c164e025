#!/usr/bin/env bash
set -euo pipefail
game_dir=$1
shots=$2
source "$(dirname "$0")/common.sh"
copy_game "$game_dir"
cp "$work/game/3.msr" "$work/edit.msr"
cp "$work/edit.msr" "$work/original.msr"
# A unit's X and Y in a mission file: slot N starts at 12604 + 1512 N, X at +16.
unit_xy() { od -An -t d4 -j $((12604 + 1512 * $2 + 16)) -N 8 "$1" | tr -s ' ' | sed 's/^ //'; }

# UNIT0 of the campaign's third mission, wherever the script puts it: with the
# view's corner 600 and 400 world px before it at half scale, its picture's
# corner is at (300, 200) of the map, which lies under the toolbar.
"$work/game/stormcrest-msr" "$work/original.msr" -o "$work/before.mis" >/dev/null
read -r x0 y0 <<<"$(unit_xy "$work/before.mis" 0)"
scale=0.5
map_top=34
"$work/game/stormcrest-edit" --view $((x0 - 600)) $((y0 - 400)) $scale "$work/edit.msr" &
pid=$!
win=$(find_window --class '^stormcrest-edit$' 150) || fail "the editor's window did not appear"
sleep 1.5
import -window "$win" "$work/opened.png"
[ -n "$shots" ] && mkdir -p "$shots" && cp "$work/opened.png" "$shots"/

# The unit's frame, in its side's colour, just above its picture's corner.
framed=
for x in $(seq 300 4 340); do
  case "$(pixel "$work/opened.png" "$x" $((map_top + 198)))" in
    E02828|3090FF) framed=yes; break ;;
  esac
done
[ -n "$framed" ] || fail "no side frame at the unit's place ($x0, $y0)"
# Terrain: many colours of the tiles in an empty part of the map, none of them the outside's grey.
colours=$(convert "$work/opened.png" -crop "200x100+600+$((map_top + 500))" -unique-colors -format '%w' info:)
[ "$colours" -ge 8 ] || fail "the terrain shows only $colours colours"
outside=$(pixel "$work/opened.png" 700 $((map_top + 550)))
[ "$outside" != 202020 ] || fail "the map shows no terrain"

# Drag the unit 120 px right and 80 px down: 240 and 160 world px at half scale.
xdotool mousemove --window "$win" 308 $((map_top + 208))
xdotool mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove --window "$win" $((308 + 30 * step)) $((map_top + 208 + 20 * step))
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
[ "$(cat "$work/edit.msr" | md5sum)" = "$(md5sum < "$work/original.msr")" ] || fail "the script was written before saving"
xdotool key --window "$win" ctrl+s
for _ in $(seq 50); do
  cmp -s "$work/edit.msr" "$work/original.msr" || break
  sleep 0.1
done
import -window "$win" "$work/dragged.png"
if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work"/*.png "$shots"/; fi

# Only the unit's two position lines changed.
changed=$(diff "$work/original.msr" "$work/edit.msr" | grep -c '^[<>]' || true)
[ "$changed" = 4 ] || { diff "$work/original.msr" "$work/edit.msr" >&2 || true; fail "$changed lines changed instead of 2 replaced"; }

"$work/game/stormcrest-msr" "$work/edit.msr" -o "$work/after.mis" >/dev/null
read -r x1 y1 <<<"$(unit_xy "$work/after.mis" 0)"
echo "unit 0 at ($x0, $y0), after the drag ($x1, $y1)"
[ $((x1 - x0)) = 240 ] && [ $((y1 - y0)) = 160 ] || fail "moved by ($((x1 - x0)), $((y1 - y0))) instead of (240, 160)"
kill -0 "$pid" 2>/dev/null || fail "the editor ended by itself"

# 試験飛行 starts the game straight into the flight of what the editor shows.
xdotool mousemove --window "$win" 919 17 click 1
flight=$(find_window --class '^stormcrest$' 150) || fail "試験飛行 opened no game window"
flier=$(xdotool getwindowpid "$flight")
xdotool search --onlyvisible --name 'StormcrestLight Ver1.1' >/dev/null 2>&1 && fail "試験飛行 showed the launcher"
kill "$flier"
for _ in $(seq 50); do kill -0 "$flier" 2>/dev/null || break; sleep 0.1; done
echo "PASS"
