# Runs the tool commands of README's tour as written, in a copy of the
# repository's examples folder, and checks that every file they name ships
# and that none of them leaves a file behind.  Called as
#   cmake -DTOOL=<tool> [-DEMULATOR=<runner>] -DSOURCE=<repository> -DWORK=<folder>
#         -P run_readme_tour.cmake
# The tour's /tmp/ stands for WORK/tmp/.  Every command exits with 0 but
# check, which shows the example panel's faulty cycle and exits with 1.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/repository" "${WORK}/tmp")
file(COPY "${SOURCE}/examples" DESTINATION "${WORK}/repository")
file(GLOB_RECURSE before RELATIVE "${WORK}/repository" "${WORK}/repository/*")

file(STRINGS "${SOURCE}/README.md" lines REGEX "^    build/host/torvix ")
if(NOT lines)
  message(FATAL_ERROR "README.md holds no tour command")
endif()
set(failures)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#[^\"]*$" "" command "${line}")
  string(REGEX REPLACE "^ +build/host/torvix " "" command "${command}")
  string(REPLACE "/tmp/" "${WORK}/tmp/" command "${command}")
  # The workbench runs until it is stopped; tests/serve starts it as the
  # tour does and talks to it.
  if(command MATCHES "^serve ")
    continue()
  endif()
  separate_arguments(arguments UNIX_COMMAND "${command}")
  set(expected 0)
  if(command MATCHES "^check ")
    set(expected 1)
  endif()
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${arguments}
                  WORKING_DIRECTORY "${WORK}/repository"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "${expected}")
    string(APPEND failures "${line}\n  exit status ${status}, expected ${expected}\n${err}\n")
  endif()
endforeach()

file(GLOB_RECURSE after RELATIVE "${WORK}/repository" "${WORK}/repository/*")
if(NOT before STREQUAL after)
  list(REMOVE_ITEM after ${before})
  string(APPEND failures "the tour left files behind: ${after}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
