#!/usr/bin/env bash
# Runs every test of the Release build in build/ (see setup.sh). Window
# tests need no display: they run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
