#!/usr/bin/env bash
# The real program with a picture archive that breaks near its end, found
# while the launcher is shown: the launcher goes, the start-up fault is told in
# a box, and the program ends with 1. Usage: broken_archive.sh GAME_FOLDER
set -euo pipefail
game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/broken_archive_inner.sh" "$game_dir"
