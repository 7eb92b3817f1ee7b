#!/usr/bin/env bash
# Builds and runs every test: the format check, the release build with
# warnings as errors and its test suite (unit tests, transcripts, bench
# signature, fuzz corpus replay, valgrind sessions), then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then Plus's threaded protocol under
# ThreadSanitizer, then the Windows engines under wine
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

echo "== thread sanitizer: Plus's protocol, its reader thread and the search"
# Only what has a second thread: the protocol tests in-process and the plus
# transcripts through the binary.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVORA_WERROR=ON \
  -DZELVORA_TSAN=ON
cmake --build build/tsan -j "$jobs" --target zelvora_plus_tests pbrain-zelvora-plus \
  zelvora-protocol-check
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure --no-tests=error -j "$jobs" \
  -R '^(plus\.(PlusProtocol|PlusThreads|PlusSearchProtocol|Files/PlusTranscript|PlusGames|PlusSwap2\.TheGame)|e2e\.plus\.(transcript|protocol))'

bash scripts/test-windows.sh

bash scripts/test-web.sh
