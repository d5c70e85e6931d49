#!/bin/sh
# Regenerates src/platform/windows_1252_table.inc, the code page 1252 tables
# of the Linux platform layer, from the Windows conversion: builds
# src/platform/generate_1252_table.cpp with mingw-w64 into build/win32 and
# runs it under wine in that build's prefix (configured first when missing).
# The win32 test test_platform checks the table against the same conversion.
set -eu
cd "$(dirname "$0")/.."

build=build/win32
if [ ! -f "$build/wineprefix/system.reg" ]; then
  cmake --preset win32
fi
i686-w64-mingw32-g++-posix -std=c++17 -O1 -Wall -Wextra -Werror -static \
  -o "$build/generate_1252_table.exe" src/platform/generate_1252_table.cpp
unset DISPLAY WAYLAND_DISPLAY
cmake/wine-run.sh "$build/wineprefix" "$build/generate_1252_table.exe" \
  > "$build/windows_1252_table.inc"
mv "$build/windows_1252_table.inc" src/platform/windows_1252_table.inc
echo "src/platform/windows_1252_table.inc written"
