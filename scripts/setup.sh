#!/usr/bin/env bash
# Installs what the build needs and is missing, then configures and builds a
# Release build in build/. Safe to run again: it only installs what is absent.
set -euo pipefail
cd "$(dirname "$0")/.."

# librsvg2-bin draws the PNG icon from its SVG; dpkg-dev and
# desktop-file-utils make and check the Debian package.
packages=(cmake g++ make qt6-base-dev libgl-dev libgtest-dev libre2-dev libicu-dev libcsv-dev pkgconf fonts-liberation2
    librsvg2-bin dpkg-dev desktop-file-utils)
scripts/install_missing.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
