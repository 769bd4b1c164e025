#!/usr/bin/env bash
# The real program in a real X window: the launcher's start button opens the
# game window, which shows the opening and then the title over the terrain.
# Usage: start_game.sh GAME_FOLDER [SCREENSHOT_FOLDER]
set -euo pipefail
game_dir=$1
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/start_game_inner.sh" "$game_dir" "$shots"
