# What the end-to-end scripts share: sourced, not run.
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits for a window: a loaded machine (a sanitizer build beside every other test) may take many seconds.
find_window() {  # xdotool search criteria, then tries of 0.2 s
  local w
  for _ in $(seq "$3"); do
    w=$(xdotool search --onlyvisible "$1" "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}
# The colour of one pixel of a picture, as rrggbb.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1 | tr -d '#'; }
# A copy of the game folder to play in, $work/game, without the player's files,
# removed at the end together with the game started as $pid; no sound device.
copy_game() {
  work=$(mktemp -d)
  pid=
  trap remove_game_copy EXIT
  cp -r "$1" "$work/game"
  rm -f "$work/game/Skylance.ini" "$work/game/ERRORS.LOG" "$work/game/scores.log"
  export SDL_AUDIODRIVER=dummy
}
remove_game_copy() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
# A returning player who chose the window at 256 colours: no first-run hint.
returning_player() { printf '[SYSTEM]\nFIRST=0\nEIGHTBIT=1\nFULLSCR=0\n[GAME]\nDIFFICULTY=0\n' >"$work/game/Skylance.ini"; }
