# The library code and the build settings shared by every program of the
# project.
#
# torvix_warnings: the warnings of every target compiled here, as errors.  A
# target that sets the property TORVIX_WARNINGS_NOT_ERRORS keeps them as
# warnings (the instrumented fuzz build of the library code).
add_library(torvix_warnings INTERFACE)
target_compile_options(torvix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:TORVIX_WARNINGS_NOT_ERRORS>>>:-Werror>)

# torvix_win32_static: the link flags of every Windows program and of the DLL,
# which carry the compiler's runtime inside, so that nothing but system DLLs
# is needed beside them.  Empty on other systems.
add_library(torvix_win32_static INTERFACE)
if(WIN32)
  target_link_options(torvix_win32_static INTERFACE -static-libgcc -static-libstdc++ -static)
endif()

# The library sources, one folder per subsystem, bottom up; the platform
# layer is the one of the target system.
set(TORVIX_LIBRARY_SOURCES
  src/text/memory.cpp
  src/text/text_ops.cpp
  src/text/file_io.cpp
  src/text/line_reader.cpp
  src/text/value_list.cpp
  src/text/acceleration.cpp
  src/text/name_slots.cpp
  src/trace/trace.cpp
  src/config/ini_reader.cpp
  src/config/section_index.cpp
  src/config/search_order.cpp
  src/config/name_hash.cpp
  src/config/ini_file_list.cpp
  src/config/description_lookup.cpp
  src/config/section_owners.cpp
  src/blockgen/def_count.cpp
  src/blockgen/mask_cache.cpp
  src/blockgen/mask_marker_index.cpp
  src/blockgen/cycle_call.cpp
  src/blockgen/block_assembly.cpp
  src/reference/cycle_name_list.cpp
  src/reference/write_batch.cpp
  src/reference/reference_generation.cpp
  src/reference/reference_scan.cpp
  src/reference/reference_lookup.cpp
  src/interface/convert_driver.cpp
  src/interface/exports.cpp)
if(WIN32)
  list(APPEND TORVIX_LIBRARY_SOURCES src/platform/platform_win32.cpp)
else()
  list(APPEND TORVIX_LIBRARY_SOURCES src/platform/platform_posix.cpp)
endif()
list(TRANSFORM TORVIX_LIBRARY_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

# torvix_add_library_code(NAME [INSTRUMENT flags...] [WARNINGS_NOT_ERRORS])
# Compiles the library code into the internal static library NAME, which
# programs link to reach the library's own operations (its headers below src/
# and the public header included).  INSTRUMENT flags are compiled into the
# code and handed on to the compile and link of every program that links
# NAME (sanitizers, fuzzer coverage).  The code is position-independent and
# exports only the five functions, so that the shared library can be made
# of it.
function(torvix_add_library_code name)
  cmake_parse_arguments(PARSE_ARGV 1 CODE "WARNINGS_NOT_ERRORS" "" "INSTRUMENT")
  add_library(${name} STATIC ${TORVIX_LIBRARY_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include
                             ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC TORVIX_BUILDING_LIBRARY)
  target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti
                         PUBLIC ${CODE_INSTRUMENT})
  target_link_options(${name} PUBLIC ${CODE_INSTRUMENT})
  target_link_libraries(${name} PRIVATE torvix_warnings)
  if(WIN32)
    target_link_libraries(${name} PUBLIC oleaut32)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        TORVIX_WARNINGS_NOT_ERRORS ${CODE_WARNINGS_NOT_ERRORS})
endfunction()
