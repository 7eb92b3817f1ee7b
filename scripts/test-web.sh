#!/usr/bin/env bash
# The web stage of the test command: builds the page and both engines as
# WebAssembly (scripts/build-web.sh -> build/web), then runs the page's
# tests with Node.js' test runner: its own bookkeeping (web/tests/*.test.mjs
# without a browser) and the browser tests, in Debian's Chromium, headless,
# driven by playwright-core, which compare the engines' replies in the
# browser with the native build/release/pbrain-zelvora's and
# pbrain-zelvora-plus's.
#   bash scripts/test-web.sh [--screenshot]   (--screenshot: also renews web/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."

# Run alone it installs what it needs; scripts/test.sh has done so already.
[ -n "${ZELVORA_DEPS_INSTALLED:-}" ] || bash scripts/install-deps.sh

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "== web: the native engines the browser tests compare with"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target pbrain-zelvora pbrain-zelvora-plus -j "$jobs"

echo "== web: the page and its engines"
bash scripts/build-web.sh

echo "== web: playwright-core (npm, no browser download)"
want=$(node -p "require('./web/tests/package.json').devDependencies['playwright-core']")
have=$(node -p "try { require('./web/tests/node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$want" != "$have" ]; then
  (cd web/tests && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi

echo "== web: tests"
if [ "${1:-}" = "--screenshot" ]; then
  export ZELVORA_WEB_SCREENSHOT=$PWD/web/screenshot.png
fi
node --test web/tests/*.test.mjs
