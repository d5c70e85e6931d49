# `torvix help COMMAND` and `torvix COMMAND --help` print the same text, for
# every command, and `torvix help` the same as `torvix --help` (the list of
# commands, not the help of help).  Called as
#   cmake -DTOOL=<tool> [-DEMULATOR=<runner>] -DCOMMANDS=<command;...> -P run_help_agrees.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${EMULATOR} ${TOOL} help ${command} RESULT_VARIABLE s1 OUTPUT_VARIABLE help)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${command} --help RESULT_VARIABLE s2 OUTPUT_VARIABLE own)
  if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0 OR NOT help STREQUAL own OR help STREQUAL "")
    string(APPEND failures "${command}: help ${command} (${s1}):\n${help}\n${command} --help (${s2}):\n${own}\n")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} ${TOOL} help RESULT_VARIABLE s1 OUTPUT_VARIABLE help)
execute_process(COMMAND ${EMULATOR} ${TOOL} --help RESULT_VARIABLE s2 OUTPUT_VARIABLE own)
if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0 OR NOT help STREQUAL own OR NOT help MATCHES "Subcommands:")
  string(APPEND failures "help (${s1}):\n${help}\n--help (${s2}):\n${own}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
