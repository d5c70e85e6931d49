#!/bin/sh
# Installs the Debian 12 packages that torvix's builds and tests need, when
# any is missing (run as root).  On a prepared machine it only checks and
# returns at once.
set -eu

# Packages, with wine32 from the i386 architecture.
packages="cmake make g++ googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  libcli11-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386"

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
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086  # the list is meant to split into words
apt-get install -y $missing
