#!/usr/bin/env bash
# A whole sortie in a real X window: the launcher's choices, the title, the
# single list, briefing, aircraft, flight, abandoning it, the failure banner,
# back to the list and the title, and quitting; then the settings kept.
# Usage: sortie.sh GAME_FOLDER [SCREENSHOT_FOLDER]
set -euo pipefail
command -v xvfb-run >/dev/null 2>&1 || { echo "SKIP: xvfb-run is not installed, no X server can be started"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/sortie_inner.sh" "$1" "${2:-}"
