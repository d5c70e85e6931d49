# Runs every command of the tool on a copy of a panel that holds a trace
# file and checks that each leaves every file of the panel as it was: the
# same files, the same bytes, the same modification time.  genref writes its
# reference file outside the panel and nothing inside it.  Called as
#   cmake -DTOOL=<tool> [-DEMULATOR=<runner>] -DPANEL=<panel> -DTRACE=<trace file>
#         -DPROGRAM=<NC program> -DWORK=<folder> -P run_read_only_case.cmake
cmake_minimum_required(VERSION 3.25)

# The commands, one per entry, arguments separated by "|"; @PANEL@ and
# @WORK@ stand for the copy of the panel and the work folder.
set(commands
  "check|--panel|@PANEL@"
  "check|--panel|@PANEL@|--format|json"
  "--trace|check|--panel|@PANEL@"
  "convert|--panel|@PANEL@|N10 DRL21(1)|N20 PKT33(1)"
  "--trace|convert|--panel|@PANEL@|N10 DRL21(1)"
  "convert|--panel|@PANEL@|--wide|N10 DRL21(1)"
  "convert|--panel|@PANEL@|--file|${PROGRAM}"
  "genref|--panel|@PANEL@|@WORK@/ref.dat"
  "convert|--panel|@PANEL@|--ref|@WORK@/ref.dat|N10 DRL21(1)"
  "explain|--panel|@PANEL@|N10 DRL21(1)|N20 PKT33(1)"
  "--trace|explain|--panel|@PANEL@|N10 DRL21(1)"
  "show|--panel|@PANEL@|DRL21|PKT33"
  "list|--panel|@PANEL@|--format|json")

# Sets var to "FILE SHA256 MTIME" of every file below folder, one a line.
function(snapshot folder var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT files)
  set(result "")
  foreach(name IN LISTS files)
    file(SHA256 "${folder}/${name}" hash)
    file(TIMESTAMP "${folder}/${name}" time "%s" UTC)
    string(APPEND result "${name} ${hash} ${time}\n")
  endforeach()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${PANEL}/" DESTINATION "${WORK}/panel")
file(MAKE_DIRECTORY "${WORK}/panel/data/clip.clp")
file(COPY_FILE "${TRACE}" "${WORK}/panel/data/clip.clp/ums_err.com")
# Every file gets an old modification time, so that a file written again
# within the same second is told apart as well.
file(GLOB_RECURSE all LIST_DIRECTORIES false "${WORK}/panel/*")
execute_process(COMMAND touch -d "2001-09-09 01:46:40 UTC" ${all} RESULT_VARIABLE touched)
if(NOT touched EQUAL 0)
  message(FATAL_ERROR "cannot set the modification times")
endif()

set(failures "")
snapshot("${WORK}/panel" before)
foreach(entry IN LISTS commands)
  string(REPLACE "@PANEL@" "${WORK}/panel" entry "${entry}")
  string(REPLACE "@WORK@" "${WORK}" entry "${entry}")
  string(REPLACE "|" ";" arguments "${entry}")
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${arguments}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status MATCHES "^[01]$")
    string(APPEND failures "${entry}: exit status ${status}\n${err}\n")
  endif()
  snapshot("${WORK}/panel" after)
  if(NOT after STREQUAL before)
    string(APPEND failures "${entry} changed the panel:\n--- before ---\n${before}--- after ---\n${after}\n")
    set(before "${after}")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/ref.dat")
  string(APPEND failures "genref wrote no reference file\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
