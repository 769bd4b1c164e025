#!/usr/bin/env bash
# The installed game in a real X window: installed by cmake --install into a temporary
# prefix, with a mission compiled into the player's folder. Launcher, start, title, the
# single list showing that mission, back, 終了; then the settings are in the player's folder.
# Usage: installed.sh BUILD_FOLDER [SCREENSHOT_FOLDER]
set -euo pipefail
command -v xvfb-run >/dev/null 2>&1 || { echo "SKIP: xvfb-run is not installed, no X server can be started"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/installed_inner.sh" "$1" "${2:-}"
