#!/usr/bin/env bash
# Builds answergen and runs every test: the Linux build's; the same again
# built with ASan and UBSan, with a one-minute fuzz run; and the Windows
# build's, under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 4

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j 4

cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j 4
