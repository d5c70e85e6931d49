#!/bin/sh
# The test command: installs what is missing (Debian 12, as root), then
# configures, builds and tests both builds - Linux (preset host, sanitized
# tests) and the 32-bit Windows DLL (preset win32, tests under wine) - and
# both once more optimised (presets host-release and win32-release), which
# also make the packages; then it runs the fuzz targets.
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

# Lists a package and fails when it lacks any of the given entries.
check_package() {
  package=$1
  shift
  if [ ! -f "$package" ]; then
    echo "test-all: package $package is missing" >&2
    exit 1
  fi
  contents=$(cmake -E tar tf "$package")
  for entry in "$@"; do
    if ! printf '%s\n' "$contents" | grep -q "/$entry\$"; then
      echo "test-all: $package lacks $entry" >&2
      exit 1
    fi
  done
  echo "== $package:"
  printf '%s\n' "$contents" | grep -v '/$' | sed 's/^/   /'
}
check_package build/win32-release/packages/torvix-*-win32.zip bin/torvix.dll bin/torvix.exe \
  lib/torvix.lib lib/libtorvix.dll.a lib/torvix.def lib/torvix-decorated.def \
  include/torvix.h doc/guide.md
check_package build/host-release/packages/torvix-*-Linux-*.tar.gz lib/libtorvix.so bin/torvix \
  include/torvix.h

# == fuzz runs ==
# Every fuzz target for 30 s, all eight at once (under a minute with the
# fuzz build); any crash, leak, timeout or sanitizer report fails the run
# and leaves its input in build/fuzz/artifacts/.
echo "== fuzz: every target for 30 s"
scripts/fuzz.sh -j 8 30
# == end of fuzz runs ==

echo "== all builds and tests passed"
