# Checks that libtorvix.so exports exactly the five library functions and
# the three OLE Automation string functions, each in the version node
# TORVIX_<major>, nothing else (every other symbol is hidden), that its
# SONAME is libtorvix.so.<major> and that it binds its own calls to its own
# functions (DT_FLAGS SYMBOLIC).
# Usage: cmake -DNM=<nm> -DREADELF=<readelf> -DLIBRARY=<libtorvix.so> -DMAJOR=<n>
#              -P check_so_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT READELF OR NOT LIBRARY OR NOT DEFINED MAJOR)
  message(FATAL_ERROR "NM, READELF, LIBRARY and MAJOR must be given")
endif()
execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${LIBRARY} failed (${result})")
endif()
if(NOT dynamic MATCHES "Library soname: \\[libtorvix\\.so\\.${MAJOR}\\]")
  message(FATAL_ERROR "${LIBRARY}: no SONAME libtorvix.so.${MAJOR}:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "\\(FLAGS\\)[^\n]*SYMBOLIC")
  message(FATAL_ERROR "${LIBRARY}: its own calls are not bound to itself (no SYMBOLIC flag)")
endif()
execute_process(COMMAND ${NM} -D --defined-only --with-symbol-versions ${LIBRARY}
                OUTPUT_VARIABLE dump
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
set(expected "")
foreach(name CleanupAllDllMemory GenRefDatForWizard MemCycleForWizardFree SetCycleForWizard
        SysAllocStringLen SysFreeString SysStringLen)
  list(APPEND expected ${name}@@TORVIX_${MAJOR})
endforeach()
# The node's own symbol, then the last export.
list(APPEND expected TORVIX_${MAJOR} VbCycleForWizard@@TORVIX_${MAJOR})
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports '${found}', expected '${expected}'")
endif()
message(STATUS "${LIBRARY} exports ${found}")
