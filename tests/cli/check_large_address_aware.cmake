# The tool's PE header has the flag "large address aware".  Called as
#   cmake -DOBJDUMP=<objdump> -DTOOL=<torvix.exe> -P check_large_address_aware.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${TOOL} RESULT_VARIABLE status OUTPUT_VARIABLE header)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${TOOL} failed (${status})")
endif()
if(NOT header MATCHES "large address aware")
  message(FATAL_ERROR "${TOOL} is not large address aware:\n${header}")
endif()
