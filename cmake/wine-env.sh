# The environment in which the win32 build's programs run under wine: the
# build folder's own wine prefix, no debug output, no display.  Sourced with
# WINEPREFIX set to an absolute prefix path (by wine-run.sh and the package
# test).
WINEDEBUG=-all
WINEARCH=win32
# No prompt for the .NET and HTML runtimes: console programs need neither.
WINEDLLOVERRIDES="mscoree,mshtml="
# A fixed locale: the Windows programs see the ANSI code page 1252, like
# the Linux build, and Unix file names stay UTF-8.
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG WINEARCH WINEDLLOVERRIDES LC_ALL
unset DISPLAY WAYLAND_DISPLAY
