#!/usr/bin/env bash
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null || true; fi
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
source "$(dirname "$0")/common.sh"
step() { echo "-- $*"; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
player=$XDG_DATA_HOME/stormcrest
mkdir -p "$HOME" "$player"
"$prefix/bin/stormcrest-msr" "$prefix/share/stormcrest/example.msr" -o "$player/mine.mis" >/dev/null
# The list holds the shipped missions, then the player's: the player's is the last item.
shipped=$(find "$prefix/share/stormcrest" -maxdepth 1 -type f -iname '*.mis' | wc -l)
[ "$shipped" -lt 22 ] || fail "the check below reads only the first column"

scale() {
  local w
  w=$(xdotool getwindowgeometry "$game" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  echo $(( ${w:-640} / 640 > 0 ? ${w:-640} / 640 : 1 ))
}
click_game() {
  local s
  s=$(scale)
  xdotool mousemove --window "$game" $(($1 * s)) $(($2 * s)) && sleep 0.3 && xdotool click 1
}
# The share of yellow caption ink in a rectangle of the 640 x 480 picture.
yellow_in() {  # shot x y w h
  local s
  s=$(scale)
  convert "$work/$1.png" -crop "$(($4 * s))x$(($5 * s))+$(($2 * s))+$(($3 * s))" +repage \
    -fx '(r > 0.75 && g > 0.75 && b < 0.35) ? 1 : 0' -format '%[fx:mean]' info:
}

cd "$work"
"$prefix/bin/stormcrest" &
pid=$!

step "launcher"
launcher=$(find_window --name 'StormcrestLight Ver1.1' 150) || fail "the launcher did not appear"
sleep 0.5
xdotool mousemove --window "$launcher" 258 120 click 1   # ウインドウモード
sleep 0.3
xdotool mousemove --window "$launcher" 88 396 click 1    # ゲーム開始

step "first-run hint"
hint=$(find_window --name '^Stormcrest$' 150) || fail "the first-run hint did not appear"
xdotool windowfocus "$hint" 2>/dev/null || true
sleep 0.3
xdotool key Return

step "title"
game=$(find_window --class '^stormcrest$' 150) || fail "the game window did not appear"
xdotool windowfocus "$game" 2>/dev/null || true
sleep 5
import -window "$game" "$work/title.png"
click_game 420 446   # シングルミッション

step "single list with the player's mission last"
sleep 3
import -window "$game" "$work/single.png"
last=$(yellow_in single 1 $((1 + 20 * shipped)) 60 14)
after=$(yellow_in single 1 $((1 + 20 * (shipped + 1))) 60 14)
echo "caption ink: item $shipped $last, item $((shipped + 1)) $after"
awk -v y="$last" 'BEGIN { exit !(y > 0.03) }' || fail "no item for the player's mission ($last)"
awk -v y="$after" 'BEGIN { exit !(y < 0.01) }' || fail "more items than the shipped and the player's ($after)"

step "back and 終了"
click_game 565 446   # タイトルへ
sleep 3
import -window "$game" "$work/title2.png"
click_game 610 446   # 終了
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end on 終了"
pid=

ini=$XDG_CONFIG_HOME/stormcrest/Skylance.ini
[ -f "$ini" ] || fail "no settings in the player's folder"
for line in FIRST=0 FULLSCR=0; do grep -q "^$line" "$ini" || fail "Skylance.ini lacks $line: $(cat "$ini")"; done
[ -s "$player/ERRORS.LOG" ] && fail "errors were logged: $(cat "$player/ERRORS.LOG")"
# FLTK keeps its own preferences in ~/.fltk.
[ -z "$(ls -A "$HOME" | grep -vx .fltk)" ] || fail "files outside the XDG folders: $(ls -A "$HOME")"
echo "PASS"
