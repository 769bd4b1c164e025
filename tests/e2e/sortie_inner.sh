#!/usr/bin/env bash
set -euo pipefail
game_dir=$1
shots=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$game_dir" "$work/game"
rm -f "$work/game/Skylance.ini" "$work/game/ERRORS.LOG" "$work/game/scores.log"
# Only the first mission in the single list, so it sits at the list's first place.
find "$work/game" -maxdepth 1 -iname '*.mis' ! -name example.mis -delete
export SDL_AUDIODRIVER=dummy

source "$(dirname "$0")/common.sh"
step() { echo "-- $*"; }
brightness() { import -window "$1" "$work/$2.png" && convert "$work/$2.png" -colorspace Gray -format '%[fx:mean]' info:; }
bright_enough() { awk -v b="$1" -v m="$2" 'BEGIN { exit !(b > m) }'; }
# A click at a point of the 640 x 480 game picture, whatever the window's scale.
click_game() {
  local geometry w scale
  geometry=$(xdotool getwindowgeometry "$game" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  w=${geometry:-640}
  scale=$((w / 640))
  [ "$scale" -ge 1 ] || scale=1
  xdotool mousemove --window "$game" $(($1 * scale)) $(($2 * scale)) && sleep 0.3 && xdotool click 1
}

"$work/game/stormcrest" &
pid=$!

step "launcher"
launcher=$(find_window --name 'StormcrestLight Ver1.1' 150) || fail "the launcher did not appear"
sleep 0.5
b=$(brightness "$launcher" launcher)
bright_enough "$b" 0.3 || fail "the launcher looks empty ($b)"
xdotool mousemove --window "$launcher" 258 120 click 1   # ウインドウモード
xdotool mousemove --window "$launcher" 226 192 click 1   # 標準モード
sleep 0.3
xdotool mousemove --window "$launcher" 88 396 click 1    # ゲーム開始

step "first-run hint"
hint=$(find_window --name '^Stormcrest$' 150) || fail "the first-run hint did not appear"
xdotool windowfocus "$hint" 2>/dev/null || true
sleep 0.3
xdotool key Return

step "opening and title"
game=$(find_window --class '^stormcrest$' 150) || fail "the game window did not appear"
xdotool windowfocus "$game" 2>/dev/null || true
sleep 5
b=$(brightness "$game" title)
bright_enough "$b" 0.05 || fail "the title menu is dark ($b)"
click_game 420 446   # シングルミッション

step "single list"
sleep 3
brightness "$game" single >/dev/null
click_game 12 7      # example.mis

step "briefing"
sleep 4
brightness "$game" briefing >/dev/null
click_game 565 446   # 出撃準備へ

step "aircraft"
sleep 3
brightness "$game" aircraft >/dev/null
click_game 20 7      # 一式戦　隼Ⅰ型

step "mission title and flight"
sleep 7
b=$(brightness "$game" flight)
bright_enough "$b" 0.05 || fail "the flight is dark ($b)"
xdotool windowfocus "$game" 2>/dev/null || true
xdotool key Escape

step "failure banner and back to the list"
sleep 8
brightness "$game" back >/dev/null
click_game 565 446   # タイトルへ
sleep 3
brightness "$game" title2 >/dev/null
click_game 610 446   # 終了

step "the program ends"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on 終了"
pid=
ini="$work/game/Skylance.ini"
[ -f "$ini" ] || fail "no Skylance.ini was written"
for line in FIRST=0 EIGHTBIT=1 FULLSCR=0 DIFFICULTY=1; do
  grep -q "^$line" "$ini" || fail "Skylance.ini lacks $line: $(cat "$ini")"
done
[ -s "$work/game/ERRORS.LOG" ] && fail "errors were logged: $(cat "$work/game/ERRORS.LOG")"
echo "PASS"
