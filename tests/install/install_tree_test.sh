#!/usr/bin/env bash
# Installs the build in $1 under a scratch prefix and checks that the tree
# holds exactly what a desktop needs: the program, its menu entry, its icons
# and its manual page; and that they work there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "install tree: $*" >&2
    exit 1
}

expected="bin/sifterra
bin/sifterra-filter
share/applications/sifterra.desktop
share/icons/hicolor/48x48/apps/sifterra.png
share/icons/hicolor/scalable/apps/sifterra.svg
share/man/man1/sifterra-filter.1.gz
share/man/man1/sifterra.1.gz"
found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$found"))"

# The installed program answers without a display.
program="$prefix/bin/sifterra"
[ -x "$program" ] || fail "bin/sifterra is not executable"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version) ||
    fail "--version failed"
[ "$version" = "Sifterra for SQL Server v1.1" ] || fail "--version printed '$version'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help |
    grep -q '^Usage: sifterra \[FILE\]$' || fail "--help printed no usage"

# The menu entry is valid, starts the installed program with a file and
# names the installed icon.
entry="$prefix/share/applications/sifterra.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec=sifterra %f' "$entry" || fail "the menu entry does not pass a file"
grep -qx 'Icon=sifterra' "$entry" || fail "the menu entry names another icon"
grep -q '^MimeType=.*text/x-log;' "$entry" && grep -q '^MimeType=.*text/plain;' "$entry" ||
    fail "the menu entry does not offer to open logs and plain text"

# The fallback icon is a 48 by 48 PNG: the signature, then IHDR's width and height.
png="$prefix/share/icons/hicolor/48x48/apps/sifterra.png"
[ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "0 0 0 48 0 0 0 48" ] ||
    fail "the icon is not 48 by 48"

# The manual page is compressed, and man reads it without a warning.
man_page="$prefix/share/man/man1/sifterra.1.gz"
gzip -t "$man_page" || fail "the manual page is not gzip"
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns: $warnings"
    MANWIDTH=80 man -l "$man_page" 2>/dev/null | grep -q -- '--version' ||
        fail "the manual page does not tell of --version"
fi
echo "install tree: checked"
