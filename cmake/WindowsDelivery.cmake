# What torvix.dll carries and comes with for Windows callers:
#  - a version resource (file and product version = the project version,
#    product name, description, copyright line), shown by the file's
#    properties and returned by GetFileVersionInfo;
#  - torvix.lib, a COFF import library for Microsoft's linker (and lld-link),
#    made with llvm-dlltool from the decorated export list
#    include/torvix-decorated.def.  mingw programs use libtorvix.dll.a, which
#    the DLL's own build writes from the same list.
include_guard(GLOBAL)
enable_language(RC)

set(TORVIX_PRODUCT_NAME "torvix")
set(TORVIX_COMPANY "torvix")
set(TORVIX_COPYRIGHT "Copyright (C) 2026 the torvix developers")

# torvix_add_version_resource(TARGET FILE_NAME DESCRIPTION FILE_TYPE)
# Compiles a version resource into TARGET; FILE_TYPE is VFT_DLL or VFT_APP.
function(torvix_add_version_resource target file_name description file_type)
  set(TORVIX_RC_FILE_NAME ${file_name})
  set(TORVIX_RC_DESCRIPTION ${description})
  set(TORVIX_RC_FILE_TYPE ${file_type})
  get_filename_component(TORVIX_RC_INTERNAL_NAME ${file_name} NAME_WE)
  # A Debug build says so in its properties; the shipped builds are Release.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(TORVIX_RC_FILE_FLAGS VS_FF_DEBUG)
  else()
    set(TORVIX_RC_FILE_FLAGS 0)
  endif()
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
endfunction()

torvix_add_version_resource(torvix torvix.dll
  "Cycle-support blocks for a CNC operator panel" VFT_DLL)

find_program(TORVIX_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 REQUIRED)
set(TORVIX_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/torvix.lib)
add_custom_command(OUTPUT ${TORVIX_MSVC_IMPORT_LIBRARY}
  COMMAND ${TORVIX_LLVM_DLLTOOL} -m i386 -k -d ${PROJECT_SOURCE_DIR}/include/torvix-decorated.def
          -l ${TORVIX_MSVC_IMPORT_LIBRARY}
  DEPENDS ${PROJECT_SOURCE_DIR}/include/torvix-decorated.def
  COMMENT "Import library torvix.lib for Microsoft's linker"
  VERBATIM)
add_custom_target(torvix_msvc_import_library ALL DEPENDS ${TORVIX_MSVC_IMPORT_LIBRARY})
