# The same commit gives the same binaries and packages, whichever folder it
# is built in and whenever:
#  - TORVIX_SOURCE_DATE_EPOCH, the time written into what is built: the
#    environment's SOURCE_DATE_EPOCH when it is set, else the last commit's
#    time (git), else none (the build's own time then shows in the PE time
#    stamps and the packages);
#  - the linker runs with SOURCE_DATE_EPOCH set to it (the PE time stamp of
#    torvix.dll and torvix.exe, and with it their checksum);
#  - the source and build folders are written as /usr/src/torvix-VERSION and
#    /usr/src/torvix-VERSION/build into the debug information and every
#    __FILE__ (a debugger finds a checkout there with gdb's
#    "set substitute-path /usr/src/torvix-VERSION CHECKOUT");
#  - the build tree's RPATH is relative ($ORIGIN), so that installing
#    rewrites a string of the same length in every folder.
include_guard(GLOBAL)
set(TORVIX_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(TORVIX_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE TORVIX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
      set(TORVIX_SOURCE_DATE_EPOCH "")
    endif()
    # A new commit configures the build again, so that the time follows it.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(NOT TORVIX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH and no git history: the build's time goes into "
                 "the binaries and packages")
  set(TORVIX_SOURCE_DATE_EPOCH "")
else()
  foreach(language C CXX)
    set(CMAKE_${language}_LINKER_LAUNCHER
        ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TORVIX_SOURCE_DATE_EPOCH})
  endforeach()
endif()
# The build folder lies inside the source folder in the presets; the later
# map wins where both match.
set(TORVIX_MAPPED_SOURCE_DIR /usr/src/torvix-${PROJECT_VERSION})
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${TORVIX_MAPPED_SOURCE_DIR}
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=${TORVIX_MAPPED_SOURCE_DIR}/build)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
