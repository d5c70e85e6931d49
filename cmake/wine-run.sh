#!/bin/sh
# Runs a Windows program of the win32 build under wine, in the build
# folder's own wine prefix, without debug output and without a display.
#   wine-run.sh PREFIX program.exe [arguments...]
if [ $# -lt 2 ]; then
  echo "usage: wine-run.sh PREFIX program.exe [arguments...]" >&2
  exit 2
fi
# wine wants an absolute prefix path.
case $1 in
  /*) WINEPREFIX=$1 ;;
  *) WINEPREFIX=$(pwd)/$1 ;;
esac
shift
. "$(dirname "$0")/wine-env.sh"
exec wine "$@"
