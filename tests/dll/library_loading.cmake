# The real torvix.dll loaded with LoadLibrary (win32 build) or libtorvix.so
# loaded with dlopen (Linux), a program linked through the import library,
# and a check of the binary's export (and, for the DLL, import) tables.
if(WIN32)
  add_executable(test_dll dll_load_win32_test.cpp)
  target_compile_definitions(test_dll PRIVATE "TORVIX_LIBRARY_PATH=\"${library_path_native}\"")
  # A program linked the usual way, through the import library; wine finds
  # torvix.dll through WINEPATH.
  add_executable(test_dll_import dll_import_win32_test.cpp)
  target_link_libraries(test_dll_import PRIVATE torvix GTest::gtest_main torvix_warnings
                        torvix_win32_static)
  add_test(NAME test_dll_import COMMAND test_dll_import)
  set_tests_properties(test_dll_import PROPERTIES TIMEOUT 600
                       ENVIRONMENT "WINEPATH=${library_dir_native}")
  set(table_check ${CMAKE_CURRENT_SOURCE_DIR}/check_dll_tables.cmake)
  add_test(NAME test_dll_tables
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:torvix>
                   -P ${table_check})
else()
  add_executable(test_dll so_load_posix_test.cpp)
  target_compile_definitions(test_dll PRIVATE "TORVIX_LIBRARY_PATH=\"$<TARGET_FILE:torvix>\"")
  target_compile_options(test_dll PRIVATE ${TORVIX_TEST_FLAGS})
  target_link_options(test_dll PRIVATE ${TORVIX_TEST_FLAGS})
  target_link_libraries(test_dll PRIVATE ${CMAKE_DL_LIBS})
  find_program(TORVIX_NM nm REQUIRED)
  find_program(TORVIX_READELF readelf REQUIRED)
  add_test(NAME test_dll_tables
           COMMAND ${CMAKE_COMMAND} -DNM=${TORVIX_NM} -DREADELF=${TORVIX_READELF}
                   -DLIBRARY=$<TARGET_FILE:torvix> -DMAJOR=${PROJECT_VERSION_MAJOR}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/check_so_exports.cmake)
endif()
# The test loads the library, so it must be built first; it reads the
# public header only (no library code is linked in).
add_dependencies(test_dll torvix)
target_include_directories(test_dll PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(test_dll PRIVATE GTest::gtest_main torvix_warnings torvix_win32_static)
add_test(NAME test_dll COMMAND test_dll)
set_tests_properties(test_dll PROPERTIES TIMEOUT 600)
