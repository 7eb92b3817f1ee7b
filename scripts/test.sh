#!/usr/bin/env bash
# Builds and runs every test, each stage through its preset of
# CMakePresets.json: the format check, the release build with warnings as
# errors and its test suite (unit tests, transcripts, bench signature, fuzz
# corpus replay, valgrind sessions), then the tests that run built code again
# with AddressSanitizer and UndefinedBehaviorSanitizer, then Plus's threaded
# protocol under ThreadSanitizer, then the Windows engines under wine
# (scripts/test-windows.sh), then the web page in headless Chromium
# (scripts/test-web.sh). ZELVORA_JOBS sets the number of parallel jobs
# (default: every core). Each stage builds only the targets its tests run
# (the build presets' target lists); the release stage builds everything,
# so that every target compiles.
set -euo pipefail
cd "$(dirname "$0")/.."

# Once for the whole run: the stage scripts below skip it when this is set.
if [ -z "${ZELVORA_DEPS_INSTALLED:-}" ]; then
  bash scripts/install-deps.sh
  export ZELVORA_DEPS_INSTALLED=1
fi

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
run_start=$SECONDS
stage_start=$SECONDS
stage_done() { echo "$1 done in $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

echo "== format check"
find src tests tools bench fuzz web -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
  sort | xargs clang-format --dry-run -Werror
stage_done "format check"

echo "== release build and tests"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
stage_done "release stage"

echo "== sanitizer build and tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
# Every test that runs built code; the ones that read only the sources
# (include rules, the match tool) or the symbol list ran in the release stage.
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
stage_done "sanitizer stage"

echo "== thread sanitizer: Plus's protocol, its reader thread and the search"
# Only what has a second thread (the preset's filter): the protocol tests
# in-process and the plus transcripts through the binary.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
stage_done "thread sanitizer stage"

bash scripts/test-windows.sh

bash scripts/test-web.sh

echo "every stage passed in $((SECONDS - run_start)) s"
