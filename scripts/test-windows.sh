#!/usr/bin/env bash
# The Windows stage: cross-builds pbrain-zelvora.exe and pbrain-zelvora-plus.exe, checks that they need no
# DLL beyond the system's own, and runs the end-to-end protocol tests against
# it under wine, exactly as they run against the Linux binary.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
stage_start=$SECONDS

echo "== windows: cross build"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVORA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/windows --target pbrain-zelvora pbrain-zelvora-plus -j "$jobs"
exe="$PWD/build/windows/pbrain-zelvora.exe"
plus_exe="$PWD/build/windows/pbrain-zelvora-plus.exe"

# A tournament machine has only Windows itself: any MinGW runtime DLL
# (libstdc++, libgcc_s, libwinpthread) would stop the engine from starting.
for binary in "$exe" "$plus_exe"; do
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | advapi32.dll | user32.dll | api-ms-win-*) ;;
      *) echo "$(basename "$binary") needs $dll, which Windows does not have"; exit 1 ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
# Nor does a shipped engine carry the reference that the tests hold it to.
NM=x86_64-w64-mingw32-nm sh tests/no_reference_in.sh "$exe" "$plus_exe"

# A fresh wine prefix for every run, without a display and without wine's own
# messages, so the results hold only what the engine wrote.
export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=" # no .NET or browser installers
unset DISPLAY WAYLAND_DISPLAY
# A server left by an interrupted run would live on beside the new one.
[ -d "$WINEPREFIX" ] && { wineserver -k 2> /dev/null || true; }
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
boot_start=$SECONDS
# One server for the whole stage, so each engine start does not pay for one.
wineserver -p
trap 'wineserver -k 2> /dev/null || true' EXIT
wineboot -i > build/windows/wineboot.log 2>&1
# Wine's own services start with the first program and then live as long as
# the server: start them here, away from the test runner, which would
# otherwise wait for the output pipes they inherit.
printf 'END\r\n' | wine "$exe" > /dev/null 2>&1
echo "wine prefix ready in $((SECONDS - boot_start)) s"

echo "== windows: protocol tests under wine"
cmake -S . -B build/windows-e2e -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVORA_WERROR=ON \
  -DZELVORA_E2E_ENGINE="$exe" -DZELVORA_E2E_PLUS_ENGINE="$plus_exe" -DZELVORA_E2E_LAUNCHER=wine
cmake --build build/windows-e2e --target zelvora-protocol-check -j "$jobs"
ctest --test-dir build/windows-e2e -L e2e --output-on-failure --no-tests=error -j "$jobs"

echo "windows stage done in $((SECONDS - stage_start)) s"
