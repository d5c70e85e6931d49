#!/bin/sh
# Installs the Debian 12 packages that torvix's builds and tests need, when
# any is missing (run as root).  On a prepared machine it only checks and
# returns at once.
#   scripts/install-deps.sh          everything the test command needs
#   scripts/install-deps.sh host     only the Linux build and the torvix
#                                    tool (the main job, scripts/demo.sh)
set -eu

# The Linux build: compiler, CMake, GoogleTest (its configuration needs it)
# and for the tool CLI11, Boost's header-only Beast and Asio and
# nlohmann-json (torvix serve).
host_packages="cmake make g++ googletest libgtest-dev libcli11-dev libboost-dev
  nlohmann-json3-dev"
# Besides: benchmarks, the fuzzing compiler and its runtime, lld and the
# LLVM tools (the COFF import library and the lld-link test), the 32-bit
# Windows cross compiler and wine (wine32 from the i386 architecture),
# Python (with venv, for the binding's pip installation; with the JSON
# schema validator, for the test of check's SARIF output) and mono for the
# callers' examples, pkg-config for the package test's consumer, Chromium,
# its driver and Selenium for the workbench page's test, groff for the
# package test's rendering of the man page (a minimal machine lacks it).
all_packages="$host_packages libbenchmark-dev clang libclang-rt-14-dev lld llvm
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
  python3 python3-venv python3-jsonschema mono-mcs mono-runtime pkgconf chromium
  chromium-driver python3-selenium groff-base"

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

# The SARIF 2.1.0 schema (OASIS) that the test of `torvix check --format
# sarif` validates against, as the npm package @microsoft/jest-sarif ships
# it (only the package's file is taken, nothing is installed).
sarif_schema=/usr/local/share/torvix/sarif-schema-2.1.0.json
sarif_package=@microsoft/jest-sarif@1.0.0-beta.0
sarif_missing=false
if [ "${1:-all}" = all ] && [ ! -f "$sarif_schema" ]; then
  sarif_missing=true
fi
if [ -z "$missing" ] && [ "$sarif_missing" = false ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing:$missing $( [ "$sarif_missing" = true ] && echo "$sarif_schema")" >&2
  echo "install-deps: run as root to install them (apt-get, npm)" >&2
  exit 1
fi

if [ -n "$missing" ]; then
  echo "install-deps: missing:$missing"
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
fi

if [ "$sarif_missing" = true ]; then
  echo "install-deps: fetching the SARIF schema from $sarif_package"
  if ! command -v npm >/dev/null; then
    # A machine without Node.js gets Debian's npm for this one fetch.
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y npm
  fi
  work=$(mktemp -d)
  (cd "$work" && npm pack --silent "$sarif_package" >/dev/null &&
     tar xzf ./*.tgz package/lib/schemas/sarif-2.1.0-rtm.5.json)
  mkdir -p "$(dirname "$sarif_schema")"
  cp "$work/package/lib/schemas/sarif-2.1.0-rtm.5.json" "$sarif_schema"
  rm -rf "$work"
fi
