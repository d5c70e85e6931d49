# Every export of the built library from eight threads at once, compared
# with a serial run, in the example panel's run folder.
add_executable(test_threads threads_test.cpp)
if(WIN32)
  string(REPLACE "/" "\\\\" threads_run_folder "Z:${PROJECT_SOURCE_DIR}/examples/panel/run")
  target_compile_definitions(test_threads PRIVATE "TORVIX_LIBRARY_PATH=\"${library_path_native}\""
                             "TORVIX_EXAMPLE_RUN_FOLDER=\"${threads_run_folder}\"")
else()
  target_compile_definitions(test_threads PRIVATE "TORVIX_LIBRARY_PATH=\"$<TARGET_FILE:torvix>\""
                             "TORVIX_EXAMPLE_RUN_FOLDER=\"${PROJECT_SOURCE_DIR}/examples/panel/run\"")
  target_compile_options(test_threads PRIVATE ${TORVIX_TEST_FLAGS})
  target_link_options(test_threads PRIVATE ${TORVIX_TEST_FLAGS})
  target_link_libraries(test_threads PRIVATE ${CMAKE_DL_LIBS})
endif()
add_dependencies(test_threads torvix)
target_include_directories(test_threads PRIVATE ${PROJECT_SOURCE_DIR}/include
                           ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(test_threads PRIVATE GTest::gtest_main torvix_warnings torvix_win32_static)
add_test(NAME test_threads COMMAND test_threads)
set_tests_properties(test_threads PROPERTIES TIMEOUT 600)
