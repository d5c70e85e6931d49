#!/bin/sh
# The test command: installs what is missing (Debian 12, as root), then
# configures, builds and tests both builds - Linux (preset host, sanitized
# tests) and the 32-bit Windows DLL (preset win32, tests under wine) - and
# both once more optimised (presets host-release and win32-release), which
# also make the packages; then it tests the packages and runs the fuzz
# targets.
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
echo "== host-release: build, test and package"
cmake --workflow --preset host-release
echo "== win32-release: build, test under wine and package"
cmake --workflow --preset win32-release

# Each package as an integrator gets it: its checksum, contents and versions,
# notices, debug files, hardening, manual page and completion, and every
# command of its guide, run from the unpacked package; then built once more
# in another folder (without the tests), to be the same byte for byte.
echo "== packages: unpacked and tried as the guide says, and rebuilt elsewhere"
tests/package/test-package.sh --rebuild win32-release build/win32-release/packages \
  build/win32-release/wineprefix
tests/package/test-package.sh --rebuild host-release build/host-release/packages

# == fuzz runs ==
# Every fuzz target for 30 s, all eight at once (under a minute with the
# fuzz build); any crash, leak, timeout or sanitizer report fails the run
# and leaves its input in build/fuzz/artifacts/.
echo "== fuzz: every target for 30 s"
scripts/fuzz.sh -j 8 30
# == end of fuzz runs ==

echo "== all builds and tests passed"
