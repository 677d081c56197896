#!/usr/bin/env bash
# Makes the Debian package from the Release build in build/ (see setup.sh)
# and prints its path. Needs dpkg-dev for the shared-library dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" >/dev/null
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package >build/cpack.log 2>&1 || {
    cat build/cpack.log >&2
    exit 1
}
ls build/package/*.deb
