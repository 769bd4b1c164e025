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
[ -n "$shots" ] && cp_last() { cp "$work/game/replays/last.screp" "$shots/" 2>/dev/null || true; } || cp_last() { :; }
cp -r "$game_dir" "$work/game"
rm -rf "$work/game/Skylance.ini" "$work/game/ERRORS.LOG" "$work/game/scores.log" "$work/game/replays"
# Only the first mission in the single list, so it sits at the list's first place.
find "$work/game" -maxdepth 1 -iname '*.mis' ! -name example.mis -delete
export SDL_AUDIODRIVER=dummy

source "$(dirname "$0")/common.sh"
step() { echo "-- $*"; }
brightness() { import -window "$1" "$work/$2.png" && convert "$work/$2.png" -colorspace Gray -format '%[fx:mean]' info:; }
bright_enough() { awk -v b="$1" -v m="$2" 'BEGIN { exit !(b > m) }'; }
click_game() {
  local geometry w scale
  geometry=$(xdotool getwindowgeometry "$game" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  w=${geometry:-640}
  scale=$((w / 640))
  [ "$scale" -ge 1 ] || scale=1
  xdotool mousemove --window "$game" $(($1 * scale)) $(($2 * scale)) && sleep 0.3 && xdotool click 1
}
ended_within() {  # pid, tries of 0.2 s; the exit status in $status
  for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || { wait "$1" && status=0 || status=$?; return 0; }; sleep 0.2; done
  return 1
}

"$work/game/stormcrest" &
pid=$!

step "launcher, title, single list, briefing, aircraft"
launcher=$(find_window --name 'StormcrestLight Ver1.1' 150) || fail "the launcher did not appear"
sleep 0.5
xdotool mousemove --window "$launcher" 258 120 click 1   # ウインドウモード
sleep 0.3
xdotool mousemove --window "$launcher" 88 396 click 1    # ゲーム開始
hint=$(find_window --name '^Stormcrest$' 150) || fail "the first-run hint did not appear"
xdotool windowfocus "$hint" 2>/dev/null || true
sleep 0.3
xdotool key Return
game=$(find_window --class '^stormcrest$' 150) || fail "the game window did not appear"
xdotool windowfocus "$game" 2>/dev/null || true
sleep 5
click_game 420 446   # シングルミッション
sleep 3
click_game 12 7      # example.mis
sleep 4
click_game 565 446   # 出撃準備へ
sleep 3
click_game 20 7      # 一式戦　隼Ⅰ型

step "a few seconds of flight with keys"
sleep 7
xdotool windowfocus "$game" 2>/dev/null || true
xdotool keydown space keydown Left
sleep 1.5
xdotool keyup Left key Up key Up
sleep 1
xdotool keydown Right
sleep 1
xdotool keyup Right keyup space key m
sleep 0.7
xdotool key m key f
sleep 1
brightness "$game" flight >/dev/null
xdotool key Escape

step "the recording is kept"
sleep 3
last="$work/game/replays/last.screp"
[ -s "$last" ] || fail "no replays/last.screp after the flight"
kept=$(find "$work/game/replays" -name '*-example.screp' | head -n 1)
[ -n "$kept" ] || fail "no dated recording in replays/: $(ls "$work/game/replays")"
cmp -s "$kept" "$last" || fail "last.screp is not the latest recording"
grep -q '^time real' "$last" || fail "the game window's flight was not in real time"
grep -Eq '^[0-9]+ .*k32' "$last" || fail "the Space key was not recorded"
tail -n 1 "$last" | grep -q '^end failure' || fail "the abandoned flight does not end as a failure: $(tail -n 1 "$last")"
# Its launcher is hidden in flight: the game is simply stopped.
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

cp_last
step "played back headless to the same end"
"$work/game/stormcrest-sim" --replay "$last" --verify >"$work/replay.json" || fail "the recording did not play back the same"

step "watched in the game window"
"$work/game/stormcrest" --replay "$last" 2>"$work/replay.txt" &
pid=$!
game=$(find_window --class '^stormcrest$' 150) || fail "the replay window did not appear"
xdotool windowfocus "$game" 2>/dev/null || true
sleep 6
# The whole screen: the window shows its picture scaled, with black around it.
b=$(brightness root replay)
bright_enough "$b" 0.02 || fail "the replayed flight is dark ($b): $(cat "$work/replay.txt" "$work/game/ERRORS.LOG" 2>/dev/null)"
xdotool key Escape
ended_within "$pid" 50 || fail "Escape did not end the replay"
pid=
[ "$status" -eq 0 ] || fail "the replay ended with status $status"

step "a file that is not a recording"
head -c 300 /dev/urandom > "$work/noise.screp"
"$work/game/stormcrest" --replay "$work/noise.screp" 2>"$work/noise.txt" &
pid=$!
box=$(find_window --name '^Stormcrest$' 150) || fail "no message box for a bad recording"
xdotool windowfocus "$box" 2>/dev/null || true
sleep 0.3
xdotool key Return
ended_within "$pid" 50 || fail "the program did not end after the message"
pid=
[ "$status" -eq 2 ] || fail "a bad recording ended with status $status, not 2"
grep -q "noise.screp" "$work/noise.txt" || fail "the message does not name the file: $(cat "$work/noise.txt")"
[ -s "$work/game/ERRORS.LOG" ] && fail "errors were logged: $(cat "$work/game/ERRORS.LOG")"
echo "PASS"
