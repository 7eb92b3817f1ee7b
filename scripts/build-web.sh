#!/usr/bin/env bash
# Builds the web page and its engines into build/web/: the engines as
# WebAssembly with Debian's emscripten (preset web, build/wasm, from the same
# sources as the native executables), the page's static files copied beside
# them. Serve the folder from any static file host, e.g. `bash scripts/serve-web.sh`.
# ZELVORA_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
out=build/web

# The preset takes Debian's emscripten toolchain file.
if [ ! -f /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ]; then
  echo "emscripten is missing: bash scripts/install-deps.sh (or apt-get install emscripten)" >&2
  exit 1
fi
# Debian's emscripten runs its JavaScript tools with the machine's node, which
# must find Debian's JavaScript modules (acorn) when it is not Debian's own.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

cmake --preset web >/dev/null
engines=(zelvora-classic zelvora-plus)
cmake --build --preset web -j "$jobs"

rm -rf "$out"
mkdir -p "$out/js"
cp web/index.html web/style.css web/engine_worker.js "$out/"
cp web/js/*.js "$out/js/"
for engine in "${engines[@]}"; do
  cp "build/wasm/web/$engine.js" "build/wasm/web/$engine.wasm" "$out/"
done
echo "built $out (engines: ${engines[*]}); serve it with: bash scripts/serve-web.sh"
