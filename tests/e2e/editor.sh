#!/usr/bin/env bash
# The mission editor in a real X window: a shipped campaign script on its map,
# a unit dragged and saved, the saved script compiled by stormcrest-msr.
# Usage: editor.sh GAME_FOLDER [SCREENSHOT_FOLDER]
set -euo pipefail
game_dir=$1
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/editor_inner.sh" "$game_dir" "$shots"
