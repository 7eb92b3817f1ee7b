# Cross-builds the Windows engines, pbrain-zelvora.exe and
# pbrain-zelvora-plus.exe, on Linux with the MinGW-w64 compiler for 64-bit
# Windows (Debian: g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build/windows --target pbrain-zelvora
#
# Plus reads its input on a thread of its own (std::thread), which only
# Debian's posix thread variant of the compiler provides; its thread library
# (winpthread) is linked statically with the rest of the runtime, so the
# .exe still needs no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELVORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVORA_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross sysroot only; programs run during
# the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELVORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
