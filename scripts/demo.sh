#!/bin/sh
# The main job, for now: builds build/host/libtorvix.so and converts one NC
# program line with it, printing the status (and the block, when there is
# one).
#   scripts/demo.sh ["N10 CYC12(1,2)"]
# Run from a panel's run folder (beside user, oem, add_on, ...) to convert
# with that panel's configuration.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
line=${1:-"N10 CYC12(1,2)"}
# The library is built in the host preset's folder unless TORVIX_BUILD_DIR
# names another.
build=${TORVIX_BUILD_DIR:-$root/build/host}

for tool in cmake make cc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "demo: $tool is missing; run scripts/install-deps.sh as root first" >&2
    exit 1
  fi
done

(cd "$root" && cmake --preset host -B "$build" >/dev/null && cmake --build "$build" -j8 --target torvix >/dev/null)
program="$build/demo_convert"
cc -std=c11 -Wall -Wextra -Werror -I"$root/include" -o "$program" "$root/scripts/demo_convert.c" \
  -L"$build" -ltorvix -Wl,-rpath,"$build"
exec "$program" "$line"
