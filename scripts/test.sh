#!/usr/bin/env bash
# Runs every test: first in the Release build of build/ (see setup.sh), then
# checks the Debian package made from it, then runs every test again in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
# Window tests need no display: they run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian package, unpacked into a scratch folder: its program answers
# without a display, its version is the package's, its menu entry is valid.
deb=$(scripts/package.sh)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/usr/bin/sifterra" --version)
if [ "$printed" != "Sifterra for SQL Server v$(dpkg-deb -f "$deb" Version)" ]; then
    echo "package: sifterra --version printed '$printed'" >&2
    exit 1
fi
desktop-file-validate "$scratch/usr/share/applications/sifterra.desktop"
echo "package: $deb checked"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIFTERRA_SANITIZE=ON
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs"
