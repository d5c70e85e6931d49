# Run by CPack after it installed the project into its staging folder and
# before it packs it (CPACK_PRE_BUILD_SCRIPTS):
#  1. every time in the package is the last commit's (SOURCE_DATE_EPOCH: the
#     archive's entries and, for the tarball, the gzip header; the Windows
#     linker and objcopy write it as the PE time stamp);
#  2. the Windows package's text files for Windows tools get CR LF line ends
#     (the VB6 and VBA editors refuse a module with LF alone);
#  3. each binary's debug information goes into a file of its own
#     (BIN/.debug/NAME.debug, where gdb and addr2line look for it through the
#     binary's .gnu_debuglink), the binary is stripped, and the debug files
#     are packed into PACKAGE-debug.tar.gz or PACKAGE-debug.zip beside the
#     package, under the package's own top folder, so that it unpacks over it.
# The CPACK_TORVIX_* variables come from cmake/Packaging.cmake.
if(NOT CPACK_TORVIX_SOURCE_DATE_EPOCH STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TORVIX_SOURCE_DATE_EPOCH})
endif()
set(top ${CPACK_TEMPORARY_DIRECTORY})
if(NOT IS_DIRECTORY ${top})
  message(FATAL_ERROR "no staging folder ${top}")
endif()

# 2. CR LF, for the file names that CPACK_TORVIX_CRLF_GLOBS match.
if(CPACK_TORVIX_CRLF_GLOBS)
  list(TRANSFORM CPACK_TORVIX_CRLF_GLOBS PREPEND ${top}/)
  file(GLOB_RECURSE text_files LIST_DIRECTORIES false ${CPACK_TORVIX_CRLF_GLOBS})
  foreach(text_file IN LISTS text_files)
    file(READ ${text_file} content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${text_file} "${content}")
  endforeach()
endif()

# 3. Debug files, stripped binaries and the debug archive.
set(debug_stage ${CPACK_TEMPORARY_DIRECTORY}-debug)
file(REMOVE_RECURSE ${debug_stage})
set(debug_files "")
foreach(binary IN LISTS CPACK_TORVIX_BINARIES)
  get_filename_component(folder ${binary} DIRECTORY)
  get_filename_component(name ${binary} NAME)
  set(debug_file ${CPACK_PACKAGE_FILE_NAME}/${folder}/.debug/${name}.debug)
  file(MAKE_DIRECTORY ${debug_stage}/${CPACK_PACKAGE_FILE_NAME}/${folder}/.debug)
  foreach(step "--only-keep-debug;${top}/${binary};${debug_stage}/${debug_file}"
               "STRIP;${top}/${binary}"
               "--add-gnu-debuglink=${debug_stage}/${debug_file};${top}/${binary}")
    list(GET step 0 first)
    if(first STREQUAL "STRIP")
      list(REMOVE_AT step 0)
      set(command ${CPACK_TORVIX_STRIP} ${step})
    else()
      set(command ${CPACK_TORVIX_OBJCOPY} ${step})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${command} failed: ${error}")
    endif()
  endforeach()
  list(APPEND debug_files ${debug_file})
endforeach()
if(debug_files)
  if(CPACK_GENERATOR STREQUAL "ZIP")
    set(debug_archive ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug.zip)
    set(format zip)
  else()
    set(debug_archive ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug.tar.gz)
    set(format gnutar)
  endif()
  list(SORT debug_files)
  set(compress "")
  if(format STREQUAL "gnutar")
    set(compress z)
  endif()
  # With SOURCE_DATE_EPOCH set, cmake's archive writer gives every entry
  # that time (modification, access and change) and the gzip header none.
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar c${compress}f ${debug_archive}
                          --format=${format} ${debug_files}
                  WORKING_DIRECTORY ${debug_stage} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write ${debug_archive}")
  endif()
  message(STATUS "debug files of ${CPACK_TORVIX_BINARIES} in ${debug_archive}")
endif()
