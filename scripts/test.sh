#!/usr/bin/env bash
# Builds and runs every test: the release build with warnings as errors and
# its test suite (unit tests, transcripts, bench signature), then the Windows
# engine under wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVORA_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

bash scripts/test-windows.sh
