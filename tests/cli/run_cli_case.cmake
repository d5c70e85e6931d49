# Runs one end-to-end case of the torvix tool.  Called as
#   cmake -DCASE=<case file> -P run_cli_case.cmake
# The case file sets:
#   TOOL, EMULATOR   the tool and the program that runs it (wine), if any
#   PANEL            panel folder copied to WORK/panel before the run
#   WORK             the case's own folder, emptied first
#   ARGS             the tool's arguments; @PANEL@ and @WORK@ are replaced
#   BEFORE           arguments of a run that must succeed first (optional)
#   STDIN            file fed to standard input (optional)
#   EXIT             expected exit status
#   STDOUT           file that standard output must equal (optional)
#   STDOUT_REGEX, STDERR_REGEX   regular expressions that must match
#   STDOUT_EXCLUDE   regular expressions that standard output must not match
#   FILE, FILE_EXPECTED          a file of the run and the file it must equal
#                                byte for byte
#   ABSENT           paths that must not exist after the run
#   DUPLICATE        items FROM=TO: the file WORK/FROM copied to WORK/TO first
#   STDOUT_JSON      items PATH=VALUE: standard output is one JSON document
#                    whose member at PATH (names and indices joined by "/")
#                    is VALUE (null: a JSON null)
# The tool runs in WORK, so that the paths it shows begin with panel/.
# Standard output and error are compared with CR LF taken as LF, and the
# Windows build's "\" in those paths taken as "/", so that the Windows
# build's console line ends and separators pass.
cmake_minimum_required(VERSION 3.25)
include(${CASE})

# Replaces the placeholders in the list named by var.
function(expand var)
  set(result)
  foreach(item IN LISTS ${var})
    string(REPLACE "@PANEL@" "${WORK}/${PANEL_FOLDER}" item "${item}")
    string(REPLACE "@WORK@" "${WORK}" item "${item}")
    list(APPEND result "${item}")
  endforeach()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

# The file's content with CR LF made LF.
function(read_lf path var)
  file(READ "${path}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  set(${var} "${content}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(NOT PANEL_FOLDER)
  set(PANEL_FOLDER panel)
endif()
if(PANEL)
  file(COPY "${PANEL}/" DESTINATION "${WORK}/${PANEL_FOLDER}")
endif()
foreach(item IN LISTS DUPLICATE)
  string(REPLACE "=" ";" pair "${item}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(COPY_FILE "${WORK}/${from}" "${WORK}/${to}")
endforeach()
expand(ARGS)
expand(BEFORE)
expand(ABSENT)
expand(FILE)

if(BEFORE)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${BEFORE} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "preparing run failed (${status}):\n${out}\n${err}")
  endif()
endif()

set(input_option)
if(STDIN)
  set(input_option INPUT_FILE "${STDIN}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGS} ${input_option} WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
if(EMULATOR AND STDOUT)
  set(streams out err)
elseif(EMULATOR)
  set(streams err)
endif()
if(EMULATOR)
  foreach(stream IN LISTS streams)
    set(previous "")
    while(NOT previous STREQUAL "${${stream}}")
      set(previous "${${stream}}")
      string(REGEX REPLACE "(panel[/\\][^ :\n\\]*)\\\\" "\\1/" ${stream} "${${stream}}")
      string(REGEX REPLACE "panel\\\\" "panel/" ${stream} "${${stream}}")
    endwhile()
  endforeach()
endif()
set(report "arguments: ${ARGS}\n--- stdout ---\n${out}\n--- stderr ---\n${err}")

set(failures)
if(NOT status STREQUAL "${EXIT}")
  string(APPEND failures "exit status ${status}, expected ${EXIT}\n")
endif()
if(STDOUT)
  read_lf("${STDOUT}" expected)
  if(NOT out STREQUAL expected)
    string(APPEND failures "stdout differs from ${STDOUT}:\n--- expected ---\n${expected}\n")
  endif()
endif()
foreach(regex IN LISTS STDOUT_REGEX)
  if(NOT out MATCHES "${regex}")
    string(APPEND failures "stdout does not match: ${regex}\n")
  endif()
endforeach()
foreach(regex IN LISTS STDOUT_EXCLUDE)
  if(out MATCHES "${regex}")
    string(APPEND failures "stdout matches what it must not: ${regex}\n")
  endif()
endforeach()
foreach(regex IN LISTS STDERR_REGEX)
  if(NOT err MATCHES "${regex}")
    string(APPEND failures "stderr does not match: ${regex}\n")
  endif()
endforeach()
foreach(item IN LISTS STDOUT_JSON)
  string(FIND "${item}" "=" equals)
  string(SUBSTRING "${item}" 0 ${equals} path)
  math(EXPR value_start "${equals} + 1")
  string(SUBSTRING "${item}" ${value_start} -1 wanted)
  string(REPLACE "/" ";" path "${path}")
  string(JSON actual ERROR_VARIABLE json_error GET "${out}" ${path})
  # Step: a JSON null is told by its type, since GET gives "" for it.
  if(wanted STREQUAL "null" AND NOT json_error)
    string(JSON actual TYPE "${out}" ${path})
    string(TOLOWER "${actual}" actual)
  endif()
  if(EMULATOR AND actual MATCHES "^panel\\\\")
    string(REPLACE "\\" "/" actual "${actual}")
  endif()
  if(json_error)
    string(APPEND failures "JSON ${item}: ${json_error}\n")
  elseif(NOT actual STREQUAL wanted)
    string(APPEND failures "JSON ${item}: found ${actual}\n")
  endif()
endforeach()
if(FILE)
  if(NOT EXISTS "${FILE}")
    string(APPEND failures "${FILE} was not written\n")
  else()
    file(READ "${FILE}" actual)
    file(READ "${FILE_EXPECTED}" expected)
    if(NOT actual STREQUAL expected)
      string(APPEND failures "${FILE} differs from ${FILE_EXPECTED}:\n${actual}\n")
    endif()
  endif()
endif()
foreach(path IN LISTS ABSENT)
  if(EXISTS "${path}")
    string(APPEND failures "${path} was left behind\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}${report}")
endif()
