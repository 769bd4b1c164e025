#!/usr/bin/env bash
# The Debian package of this build: scripts/package makes and checks it (desktop entry,
# AppStream metadata, lintian); its contents hold the installed layout, and the tree it
# unpacks into starts the game headless.
# Usage: package_test.sh SOURCE_FOLDER BUILD_FOLDER VERSION
set -euo pipefail
source=$1
build=$(cd "$2" && pwd)
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/stormcrest-package-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

deb=$build/stormcrest_${version}_amd64.deb
rm -f "$deb"
"$source/scripts/package" "$build" >"$work/package.log" 2>&1 || fail "scripts/package: $(cat "$work/package.log")"
[ -f "$deb" ] || fail "no $deb"

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/stormcrest /usr/bin/stormcrest-msr /usr/bin/stormcrest-sim /usr/bin/stormcrest-edit \
    /usr/share/stormcrest/img.dat /usr/share/stormcrest/mapimg.dat /usr/share/stormcrest/DefMusic.dxw \
    /usr/share/stormcrest/1.cap /usr/share/stormcrest/7.cap /usr/share/stormcrest/example.mis \
    /usr/share/stormcrest/example.msr /usr/share/stormcrest/normal1.map /usr/share/stormcrest/help/index.html \
    /usr/share/applications/org.stormcrest.Stormcrest.desktop \
    /usr/share/metainfo/org.stormcrest.Stormcrest.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/stormcrest.png /usr/share/icons/hicolor/48x48/apps/stormcrest.png \
    /usr/share/icons/hicolor/256x256/apps/stormcrest.png \
    /usr/share/man/man6/stormcrest.6.gz /usr/share/man/man1/stormcrest-msr.1.gz \
    /usr/share/man/man1/stormcrest-sim.1.gz /usr/share/man/man1/stormcrest-edit.1.gz \
    /usr/bin/stormcrest-balance /usr/share/man/man1/stormcrest-balance.1.gz \
    /usr/share/applications/org.stormcrest.Stormcrest.Editor.desktop \
    /usr/share/doc/stormcrest/copyright /usr/share/doc/stormcrest/changelog.gz; do
  grep -qx "$path" "$work/contents" || fail "$path is not in the package"
done
grep -E 'Skylance.ini|scores.log|ERRORS.LOG' "$work/contents" && fail "the package holds a player's file"
dpkg-deb --field "$deb" Version | grep -qx "$version" || fail "the package's version is not $version"
dpkg-deb --field "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the dependencies were not computed"

dpkg-deb -x "$deb" "$work/root"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
"$work/root/usr/bin/stormcrest" --headless 2>"$work/stderr" || fail "the unpacked game did not start: $(cat "$work/stderr")"
grep -q '^FIRST=0' "$HOME/.config/stormcrest/Skylance.ini" || fail "the unpacked game kept no settings"
[ -d "$HOME/.local/share/stormcrest" ] || fail "the unpacked game made no folder for the player's files"
echo "PASS"
