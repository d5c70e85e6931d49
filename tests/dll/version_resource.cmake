# The version resource of torvix.dll, read back with GetFileVersionInfo.
add_executable(test_version_resource version_resource_win32_test.cpp)
add_dependencies(test_version_resource torvix torvix_tool)
# The expected version comes from torvix.h; the tool is checked beside the DLL.
string(REPLACE "/" "\\\\" tool_path_native "Z:${CMAKE_BINARY_DIR}/torvix.exe")
target_include_directories(test_version_resource PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(test_version_resource PRIVATE
  "TORVIX_LIBRARY_PATH=\"${library_path_native}\""
  "TORVIX_TOOL_PATH=\"${tool_path_native}\""
  TORVIX_DEBUG_BUILD=$<BOOL:$<STREQUAL:${CMAKE_BUILD_TYPE},Debug>>)
target_link_libraries(test_version_resource PRIVATE GTest::gtest_main version
                      torvix_warnings torvix_win32_static)
add_test(NAME test_version_resource COMMAND test_version_resource)
set_tests_properties(test_version_resource PROPERTIES TIMEOUT 600)
