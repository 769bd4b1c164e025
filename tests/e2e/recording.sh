#!/usr/bin/env bash
# A flight flown with keys in a real X window is recorded in replays/, the
# recording plays back headless to the same end, and the game window plays it
# too; a recording that is not one is refused with a message.
# Usage: recording.sh GAME_FOLDER [SCREENSHOT_FOLDER]
set -euo pipefail
command -v xvfb-run >/dev/null 2>&1 || { echo "SKIP: xvfb-run is not installed, no X server can be started"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/recording_inner.sh" "$1" "${2:-}"
