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
# Wine's server and the system processes it starts outlive the program, and
# they keep the standard streams of the program that started them: a caller
# that reads the program's output through a pipe (CTest, execute_process)
# would wait for them each time.  So when no server runs for the prefix, one
# is started first, with its system processes, on streams of their own; it
# stays 10 s after its last program, so that a series of runs shares it.
if wineserver -p10 </dev/null >/dev/null 2>&1; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"
