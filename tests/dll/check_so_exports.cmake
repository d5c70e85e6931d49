# Checks that libtorvix.so exports exactly the five library functions and
# the three OLE Automation string functions, nothing else (every other
# symbol is hidden).
# Usage: cmake -DNM=<nm> -DLIBRARY=<libtorvix.so> -P check_so_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT LIBRARY)
  message(FATAL_ERROR "NM and LIBRARY must be given")
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dump
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${LIBRARY} failed (${result})")
endif()
# Lines read "address type name"; the name is the last field.
string(REGEX MATCHALL "[^\r\n]+" lines "${dump}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND found "${name}")
endforeach()
list(SORT found)
set(expected CleanupAllDllMemory GenRefDatForWizard MemCycleForWizardFree SetCycleForWizard
    SysAllocStringLen SysFreeString SysStringLen VbCycleForWizard)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports '${found}', expected '${expected}'")
endif()
message(STATUS "${LIBRARY} exports ${found}")
