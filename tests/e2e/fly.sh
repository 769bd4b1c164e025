#!/usr/bin/env bash
# stormcrest --fly: the game straight into a mission's flight, and ended when
# the flight is over. Usage: fly.sh GAME_FOLDER
set -euo pipefail
game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/fly_inner.sh" "$game_dir"
