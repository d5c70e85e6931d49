# Checks the tables of torvix.dll with objdump -p:
#  - a 32-bit PE file;
#  - imports from KERNEL32.dll, msvcrt.dll and OLEAUT32.dll only (no mingw
#    runtime DLL such as libgcc_s, libstdc++ or libwinpthread);
#  - exactly the five exports, undecorated, with ordinals 1 to 5.
# Usage: cmake -DOBJDUMP=<objdump> -DLIBRARY=<torvix.dll> -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP OR NOT LIBRARY)
  message(FATAL_ERROR "OBJDUMP and LIBRARY must be given")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed (${result})")
endif()
set(failures "")

# 1. Format.
if(NOT dump MATCHES "file format pei-i386")
  string(APPEND failures "not a 32-bit PE file\n")
endif()

# 2. Imports: every "DLL Name:" line, compared without regard to case.
set(imports "")
set(allowed_imports kernel32.dll msvcrt.dll oleaut32.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" import_lines "${dump}")
if(NOT import_lines)
  string(APPEND failures "no import table found\n")
endif()
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  list(APPEND imports "${name}")
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST allowed_imports)
    string(APPEND failures "imports ${name}\n")
  endif()
endforeach()

# 3. Exports: the name table lists "[index] name" below the header
#    "[Ordinal/Name Pointer] Table"; the ordinal is the index plus the base.
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" base_line "${dump}")
set(base "${CMAKE_MATCH_1}")
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" names_at)
if(base STREQUAL "" OR names_at LESS 0)
  string(APPEND failures "no export table found\n")
else()
  string(SUBSTRING "${dump}" ${names_at} -1 names_part)
  # The name table ends at the first empty line.
  string(REGEX REPLACE "\n[ \t]*\n.*" "" names_part "${names_part}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\r\n]+" entries "${names_part}")
  set(found "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "\\[ *([0-9]+)\\] ([^\r\n]+)" parts "${entry}")
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
    string(STRIP "${CMAKE_MATCH_2}" name)
    list(APPEND found "${ordinal}:${name}")
  endforeach()
  list(SORT found)
  set(expected 1:VbCycleForWizard 2:SetCycleForWizard 3:MemCycleForWizardFree
      4:GenRefDatForWizard 5:CleanupAllDllMemory)
  if(NOT found STREQUAL expected)
    list(LENGTH found count)
    if(count GREATER 20)
      string(APPEND failures "exports ${count} names, expected '${expected}'\n")
    else()
      string(APPEND failures "exports are '${found}', expected '${expected}'\n")
    endif()
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
message(STATUS "${LIBRARY}: imports ${imports}; exports ${found}")
