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
WINEDEBUG=-all
WINEARCH=win32
# No prompt for the .NET and HTML runtimes: console programs need neither.
WINEDLLOVERRIDES="mscoree,mshtml="
# A fixed locale: the Windows programs see the ANSI code page 1252, like
# the Linux build, and Unix file names stay UTF-8.
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG WINEARCH WINEDLLOVERRIDES LC_ALL
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
