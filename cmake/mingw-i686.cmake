# Cross build of torvix.dll: 32-bit Windows with mingw-w64 (posix thread
# model, which GoogleTest needs).  Programs run under wine through
# CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs them like native ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TORVIX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TORVIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORVIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program of the build runs through cmake/wine-run.sh with the wine
# prefix of this build folder (created once by cmake/WinePrefix.cmake).
set(TORVIX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "wine prefix of this build")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${TORVIX_WINEPREFIX})
