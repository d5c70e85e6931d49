#!/bin/sh
# The main job: installs what the Linux build needs when something is
# missing (Debian 12, as root), builds build/host/libtorvix.so and the torvix
# tool and converts one NC program line with the example panel (examples/panel),
# printing its cycle-support block (or the status, its meaning and fix).
#   scripts/demo.sh ["N10 DRL22(10,0,2,-15)"]
# TORVIX_PANEL names another panel folder (the one that holds user, oem,
# add_on, veltra and kov2).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
line=${1:-"N10 DRL22(10,0,2,-15)"}
panel=${TORVIX_PANEL:-$root/examples/panel}
# The library is built in the host preset's folder unless TORVIX_BUILD_DIR
# names another.
build=${TORVIX_BUILD_DIR:-$root/build/host}

# What the Linux build and the tool need (as root on a fresh machine; it
# returns at once when everything is there).  Its report goes to standard
# error, so that standard output holds the block only.
"$root/scripts/install-deps.sh" host >&2

# The demo builds only the tool: configured without CI, the build leaves out
# (with a note) the tests whose tools only the test command installs, where
# under CI their absence fails the configuration.
(cd "$root" && env -u CI cmake --preset host -B "$build" >/dev/null &&
  cmake --build "$build" -j8 --target torvix_tool >/dev/null)
exec "$build/torvix" convert --panel "$panel" "$line"
