#!/bin/sh
# The test command: installs what is missing (Debian 12, as root), then
# configures, builds and tests both builds - Linux (preset host, sanitized
# tests) and the 32-bit Windows DLL (preset win32, tests under wine).
# Exits non-zero on the first failure.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Wine runs console programs only; no display is needed or wanted.
unset DISPLAY WAYLAND_DISPLAY

echo "== host: build and test"
cmake --workflow --preset host
echo "== win32: build and test under wine"
cmake --workflow --preset win32

# == fuzz runs ==
# Every fuzz target for 30 s, all eight at once (under a minute with the
# fuzz build); any crash, leak, timeout or sanitizer report fails the run
# and leaves its input in build/fuzz/artifacts/.
echo "== fuzz: every target for 30 s"
scripts/fuzz.sh -j 8 30
# == end of fuzz runs ==

echo "== all builds and tests passed"
