#!/usr/bin/env bash
# Serves build/web/ (scripts/build-web.sh makes it) on this machine only:
#   bash scripts/serve-web.sh [PORT]      (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
[ -f build/web/index.html ] || { echo "build/web/ is missing: bash scripts/build-web.sh" >&2; exit 1; }
echo "Zelvora in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
