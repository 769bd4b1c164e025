# What the end-to-end scripts share: sourced, not run.
fail() { echo "FAIL: $*" >&2; exit 1; }
find_window() {  # xdotool search criteria, then tries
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
