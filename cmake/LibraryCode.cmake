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
# layer is the one of the target system.  TORVIX_RULES_SOURCES are the
# reading rules that hold no table or flag of the library (INI values, line
# readers, search order, the wizard.ini names, the DEF count and the walk
# over a mask file's text, the line analysis, and the observer they report
# their decisions to): the tool links them beside the shared library, so that
# a process holds one set of the library's tables, and runs them with an
# observer.  The rest holds the
# tables and flags and the operations on them.
set(TORVIX_RULES_SOURCES
  src/text/memory.cpp
  src/text/block_pool.cpp
  src/text/text_ops.cpp
  src/text/file_io.cpp
  src/text/line_reader.cpp
  src/text/bracket_line.cpp
  src/text/value_list.cpp
  src/text/indexed_names.cpp
  src/text/name_slots.cpp
  src/text/walk_observer.cpp
  src/config/ini_reader.cpp
  src/config/section_search.cpp
  src/config/ini_one_pass.cpp
  src/config/section_index.cpp
  src/config/search_order.cpp
  src/config/wizard_names.cpp
  src/config/description_fields.cpp
  src/blockgen/def_count.cpp
  src/blockgen/marker_search.cpp
  src/blockgen/call_line.cpp
  src/blockgen/output_search.cpp
  src/blockgen/output_walk.cpp
  src/reference/section_name_scan.cpp
  src/trace/trace_path.cpp
  src/interface/line_analysis.cpp)
if(WIN32)
  list(APPEND TORVIX_RULES_SOURCES src/platform/platform_win32.cpp)
else()
  list(APPEND TORVIX_RULES_SOURCES src/platform/platform_posix.cpp)
endif()
list(APPEND TORVIX_RULES_SOURCES src/platform/call_counts.cpp src/platform/system_call_seam.cpp)
set(TORVIX_LIBRARY_SOURCES ${TORVIX_RULES_SOURCES}
  src/trace/trace.cpp
  src/config/data_root_memo.cpp
  src/config/name_hash.cpp
  src/config/ini_file_list.cpp
  src/config/description_lookup.cpp
  src/config/section_owners.cpp
  src/blockgen/mask_cache.cpp
  src/blockgen/mask_marker_index.cpp
  src/blockgen/call_name_index.cpp
  src/blockgen/cycle_call.cpp
  src/blockgen/block_assembly.cpp
  src/reference/cycle_name_list.cpp
  src/reference/cycle_name_search.cpp
  src/reference/write_batch.cpp
  src/reference/reference_generation.cpp
  src/reference/reference_scan.cpp
  src/reference/reference_lookup.cpp
  src/interface/convert_driver.cpp
  src/interface/exports.cpp)
if(WIN32)
  list(APPEND TORVIX_LIBRARY_SOURCES src/platform/library_entry_win32.cpp)
else()
  list(APPEND TORVIX_LIBRARY_SOURCES src/platform/library_entry_posix.cpp)
endif()
list(TRANSFORM TORVIX_RULES_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM TORVIX_LIBRARY_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

# torvix_add_library_code(NAME [INSTRUMENT flags...] [WARNINGS_NOT_ERRORS])
# Compiles the library code into the internal static library NAME, which
# programs link to reach the library's own operations (its headers below src/
# and the public header included).  INSTRUMENT flags are compiled into the
# code and handed on to the compile and link of every program that links
# NAME (sanitizers, fuzzer coverage).  The code is position-independent and
# exports only the five functions, so that the shared library can be made
# of it.
# SOURCES replaces the library sources (the reference model below).
function(torvix_add_library_code name)
  cmake_parse_arguments(PARSE_ARGV 1 CODE "WARNINGS_NOT_ERRORS" "" "INSTRUMENT;SOURCES")
  if(NOT CODE_SOURCES)
    set(CODE_SOURCES ${TORVIX_LIBRARY_SOURCES})
  endif()
  add_library(${name} STATIC ${CODE_SOURCES})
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

# torvix_add_model_code(NAME CODE [INSTRUMENT flags...] [WARNINGS_NOT_ERRORS])
# The reference model that the comparison tests and fuzz_acceleration hold
# the product against: the library code in which every file that has a
# namesake below tests/model/ (same path as below src/; a header there is
# found before the library's) is replaced by it, the plain reading of the
# rule that the library's file implements faster.
# Its code is compiled into the namespace torvix_model and its exports
# carry the prefix Model, so that one program holds both, each with its own
# tables.  NAME links CODE (the product code the program uses) and the
# model, and gives both to its programs as tests/model/model.h declares.
function(torvix_add_model_code name code)
  cmake_parse_arguments(PARSE_ARGV 2 MODEL "WARNINGS_NOT_ERRORS" "" "INSTRUMENT")
  set(model_dir ${PROJECT_SOURCE_DIR}/tests/model)
  set(sources)
  foreach(source IN LISTS TORVIX_LIBRARY_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${source})
    if(EXISTS ${model_dir}/${relative})
      list(APPEND sources ${model_dir}/${relative})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  list(APPEND sources ${model_dir}/model_exports.cpp)
  set(warnings)
  if(MODEL_WARNINGS_NOT_ERRORS)
    set(warnings WARNINGS_NOT_ERRORS)
  endif()
  torvix_add_library_code(${name}_code ${warnings} INSTRUMENT ${MODEL_INSTRUMENT}
                          SOURCES ${sources})
  set(renames torvix=torvix_model)
  foreach(export VbCycleForWizard SetCycleForWizard MemCycleForWizardFree GenRefDatForWizard
                 CleanupAllDllMemory)
    list(APPEND renames ${export}=Model${export})
  endforeach()
  if(WIN32)
    list(APPEND renames DllMain=ModelDllMain)
  else()
    foreach(export SysAllocStringLen SysFreeString SysStringLen)
      list(APPEND renames ${export}=Model${export})
    endforeach()
  endif()
  target_compile_definitions(${name}_code PRIVATE ${renames})
  target_include_directories(${name}_code BEFORE PRIVATE ${model_dir})

  add_library(${name} STATIC ${model_dir}/model.cpp)
  target_link_libraries(${name} PUBLIC ${code} ${name}_code PRIVATE torvix_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
endfunction()
