# Checks that the torvix tool holds none of the library's tables and flags
# and loads the shipped library file for them:
#   cmake -DTOOL=<tool> -DLIBRARY=<library file name> -DNM=<nm> -DOBJDUMP=<objdump>
#         -P check_tool_symbols.cmake
# The tool reads configurations with the library's reading rules, which hold
# no state; a table or flag of its own beside the shared library's would
# mean two sets of them in one process.
set(state TraceEnabled FileListReady RefGenActive IniFileList DescriptionFileCache
    MaskFileCache CycleNameList)

execute_process(COMMAND ${NM} -C ${TOOL} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${TOOL}")
endif()
# The tool's own symbols must be there, or the check below proves nothing.
if(NOT symbols MATCHES "torvix::tool::")
  message(FATAL_ERROR "${TOOL} shows none of its own symbols (stripped?)")
endif()
set(faults "")
foreach(name IN LISTS state)
  if(symbols MATCHES "torvix::${name}[\r\n]")
    string(APPEND faults "  ${TOOL} defines torvix::${name}\n")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${TOOL} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed OR NOT headers MATCHES "(NEEDED|DLL Name:)[ \t]+${LIBRARY}")
  string(APPEND faults "  ${TOOL} does not load ${LIBRARY}\n")
endif()

if(faults)
  message(FATAL_ERROR "The tool holds the library's state itself:\n${faults}")
endif()
