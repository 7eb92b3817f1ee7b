#!/usr/bin/env bash
# The Windows stage: cross-builds pbrain-zelvora.exe and pbrain-zelvora-plus.exe, checks that they need no
# DLL beyond the system's own, and runs the end-to-end protocol tests against
# it under wine, exactly as they run against the Linux binary. Presets
# windows (the cross build) and windows-e2e (the native checker, pointed at
# the .exe files) in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

# Run alone it installs what it needs; scripts/test.sh has done so already.
[ -n "${ZELVORA_DEPS_INSTALLED:-}" ] || bash scripts/install-deps.sh

jobs=${ZELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
stage_start=$SECONDS

echo "== windows: cross build"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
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
cmake --preset windows-e2e
cmake --build --preset windows-e2e -j "$jobs"
ctest --preset windows-e2e -j "$jobs"

echo "windows stage done in $((SECONDS - stage_start)) s"
