#!/bin/sh
# Installs the Debian 12 packages that torvix's builds and tests need, when
# any is missing (run as root).  On a prepared machine it only checks and
# returns at once.
#   scripts/install-deps.sh          everything the test command needs
#   scripts/install-deps.sh host     only the Linux build and the torvix
#                                    tool (the main job, scripts/demo.sh)
set -eu

# The Linux build: compiler, CMake, GoogleTest (its configuration needs it)
# and CLI11 for the tool.
host_packages="cmake make g++ googletest libgtest-dev libcli11-dev"
# Besides: benchmarks, the fuzzing compiler and its runtime, lld and the
# LLVM tools (the COFF import library and the lld-link test), the 32-bit
# Windows cross compiler and wine (wine32 from the i386 architecture),
# Python (with venv, for the binding's pip installation) and mono for the
# callers' examples, pkg-config for the package test's consumer.
all_packages="$host_packages libbenchmark-dev clang libclang-rt-14-dev lld llvm
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
  python3 python3-venv mono-mcs mono-runtime pkgconf"

case ${1:-all} in
  host) packages=$host_packages ;;
  all) packages=$all_packages ;;
  *) echo "usage: $0 [host]" >&2; exit 2 ;;
esac

# Returns success when the package is installed.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for package in $packages; do
  installed "$package" || missing="$missing $package"
done
if [ -z "$missing" ]; then
  exit 0
fi

echo "install-deps: missing:$missing"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root to install them (apt-get)" >&2
  exit 1
fi
case $missing in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      dpkg --add-architecture i386
    fi ;;
esac
export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086  # the list is meant to split into words
apt-get install -y $missing
