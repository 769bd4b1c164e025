#!/usr/bin/env bash
# The game installed by cmake --install into a temporary prefix made read-only, played with
# HOME and the XDG variables pointed at a temporary folder: the settings, the score log, an
# error-log line and a compiled mission land in the player's folders and not one byte of the
# installed tree changes. Then the same on a portable copy of the game folder, where
# everything stays in that folder.
# Usage: installed_test.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/stormcrest-install-test-XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# Every path with its mode, size and time, and every file's bytes.
snapshot() {
  (cd "$1" && find . -printf '%p %m %s %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# Plays the game and its tools from PROGRAMS with the data in DATA; the settings must land
# in SETTINGS and the player's files in FILES.
play() {
  local programs=$1 data=$2 settings=$3 files=$4 out
  for p in stormcrest stormcrest-msr stormcrest-sim; do
    out=$("$programs/$p" --version)
    [ "$out" = "$p $version" ] || fail "$p --version says '$out', not '$p $version'"
  done

  "$programs/stormcrest" --headless 2>"$work/stderr" || fail "the game did not start headless: $(cat "$work/stderr")"
  grep -q '^FIRST=0' "$settings/Skylance.ini" || fail "no settings in $settings"

  "$programs/stormcrest-msr" "$data/example.msr" -o "$files/mine.mis" >/dev/null || fail "stormcrest-msr failed"
  [ -s "$files/mine.mis" ] || fail "no compiled mission in $files"
  "$programs/stormcrest-sim" "$files/mine.mis" --bot --frames 300 >/dev/null || fail "the compiled mission does not fly"

  out=$("$programs/stormcrest-sim" "$data/1.cap" --bot --write-logs)
  echo "$out" | grep -q '"outcome":"success"' || fail "the training mission was not won: $out"
  grep -q ',1.CAP,' "$files/scores.log" || fail "no score line in $files/scores.log"
  grep -qi '^\[Campaign\]' "$settings/Skylance.ini" || fail "no campaign progress in $settings/Skylance.ini"

  # Settings the player made read-only: said once on closing, and logged.
  chmod 444 "$settings/Skylance.ini"
  "$programs/stormcrest" --headless 2>"$work/stderr" || fail "the game did not run with read-only settings"
  chmod 644 "$settings/Skylance.ini"
  [ "$(grep -c '設定は保存されませんでした。' "$work/stderr")" = 1 ] || fail "not said once: $(cat "$work/stderr")"
  grep -q 'Skylance.ini に書き込めません' "$files/ERRORS.LOG" || fail "no error-log line in $files/ERRORS.LOG"
}

echo "-- installed"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
before=$(snapshot "$prefix")
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME"
cd "$work"
play "$prefix/bin" "$prefix/share/stormcrest" "$XDG_CONFIG_HOME/stormcrest" "$XDG_DATA_HOME/stormcrest"
[ "$(snapshot "$prefix")" = "$before" ] || fail "the installed tree changed"
[ -z "$(ls -A "$HOME")" ] || fail "files outside the XDG folders: $(ls -A "$HOME")"
[ "$(ls -A "$work" | sort | tr '\n' ' ')" = "config data home prefix stderr " ] || fail "files beside: $(ls -A "$work")"

echo "-- installed, XDG variables unset"
unset XDG_CONFIG_HOME XDG_DATA_HOME
"$prefix/bin/stormcrest" --headless 2>/dev/null || fail "the game did not start headless"
[ -f "$HOME/.config/stormcrest/Skylance.ini" ] || fail "no settings in ~/.config/stormcrest"
[ "$(snapshot "$prefix")" = "$before" ] || fail "the installed tree changed"

echo "-- portable"
export HOME=$work/home2 XDG_CONFIG_HOME=$work/config2 XDG_DATA_HOME=$work/data2
mkdir -p "$HOME"
portable=$work/portable
cp -r "$build/game" "$portable"
rm -f "$portable/Skylance.ini" "$portable/scores.log" "$portable/ERRORS.LOG"
play "$portable" "$portable" "$portable" "$portable"
[ -z "$(ls -A "$HOME")" ] || fail "the portable game wrote into HOME: $(ls -A "$HOME")"
[ ! -e "$XDG_CONFIG_HOME" ] && [ ! -e "$XDG_DATA_HOME" ] || fail "the portable game wrote into the XDG folders"
echo "PASS"
