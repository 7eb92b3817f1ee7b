#!/usr/bin/env bash
# Builds and runs every test: the format check, the release build with
# warnings as errors and its test suite (unit tests, transcripts, bench
# signature, fuzz corpus replay, valgrind sessions), then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows engine under wine
# (scripts/test-windows.sh), then the web page in headless Chromium
# (scripts/test-web.sh). ZELVORA_JOBS sets the number of parallel jobs
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "== format check"
find src tests tools bench fuzz web -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
  sort | xargs clang-format --dry-run -Werror

echo "== release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVORA_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORA_WERROR=ON \
  -DZELVORA_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/test-windows.sh

bash scripts/test-web.sh
