# Creates the wine prefix of the win32 build once, at configure time, so
# that the first test does not pay wine's start-up (which takes far longer
# than a test's run) and no test times out.  A prefix is complete when
# wineboot has written system.reg.
function(torvix_prepare_wine_prefix prefix)
  if(EXISTS ${prefix}/system.reg)
    return()
  endif()
  find_program(TORVIX_WINEBOOT wineboot REQUIRED)
  find_program(TORVIX_WINESERVER NAMES wineserver
               PATHS /usr/lib/wine /usr/lib/i386-linux-gnu/wine REQUIRED)
  message(STATUS "Creating the wine prefix ${prefix}")
  file(MAKE_DIRECTORY ${prefix})
  set(environment WINEPREFIX=${prefix} WINEDEBUG=-all WINEARCH=win32
      "WINEDLLOVERRIDES=mscoree,mshtml=" LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY=)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${TORVIX_WINEBOOT} --init
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
  # wineboot returns before the server has finished writing the registry.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${TORVIX_WINESERVER} --wait
                  OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
  if(NOT result EQUAL 0 OR NOT EXISTS ${prefix}/system.reg)
    message(FATAL_ERROR "wineboot could not create the wine prefix ${prefix} (${result})")
  endif()
endfunction()
