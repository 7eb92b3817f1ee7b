#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is
# missing. A no-op on a machine that has them all.
#   install-deps.sh          what the test command needs
#   install-deps.sh --fuzz   and clang with libFuzzer, for scripts/fuzz.sh
set -euo pipefail

packages=(
  cmake g++ ninja-build libgtest-dev valgrind clang-format python3 python3-distributed
  # The Windows engines: the MinGW-w64 cross compiler in its posix-threads
  # variant (Plus's reader thread needs std::thread) and wine to run the .exe.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  # The web page: emscripten builds the engines as WebAssembly, Chromium runs
  # the browser tests (scripts/test-web.sh).
  emscripten chromium
)
# Node.js and npm run the browser tests. A machine whose Node.js comes from
# elsewhere (with its own npm) keeps it: Debian's packages would clash.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
