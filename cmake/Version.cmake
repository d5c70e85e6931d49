# The project's version, read from the public header include/torvix.h, where
# it is written once (TORVIX_VERSION_MAJOR, _MINOR, _PATCH and the text
# TORVIX_VERSION).  Sets TORVIX_HEADER_VERSION for project(); the header's
# text must spell the three numbers, or configuring fails.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/torvix.h torvix_version_lines
     REGEX "^#define TORVIX_VERSION(_MAJOR|_MINOR|_PATCH)? ")
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define TORVIX_VERSION_${part} ([0-9]+)" match "${torvix_version_lines}")
  if(NOT match)
    message(FATAL_ERROR "include/torvix.h defines no TORVIX_VERSION_${part}")
  endif()
  set(torvix_version_${part} ${CMAKE_MATCH_1})
endforeach()
set(TORVIX_HEADER_VERSION
    "${torvix_version_MAJOR}.${torvix_version_MINOR}.${torvix_version_PATCH}")
if(NOT torvix_version_lines MATCHES "#define TORVIX_VERSION \"${TORVIX_HEADER_VERSION}\"")
  message(FATAL_ERROR "include/torvix.h: TORVIX_VERSION is not \"${TORVIX_HEADER_VERSION}\"")
endif()
