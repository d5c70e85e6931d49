# The version resource of torvix.dll, read back with GetFileVersionInfo.
add_executable(test_version_resource version_resource_win32_test.cpp)
add_dependencies(test_version_resource torvix)
target_compile_definitions(test_version_resource PRIVATE
  "TORVIX_LIBRARY_PATH=\"${library_path_native}\""
  "TORVIX_VERSION=\"${PROJECT_VERSION}\""
  TORVIX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}u
  TORVIX_VERSION_MINOR=${PROJECT_VERSION_MINOR}u
  TORVIX_VERSION_PATCH=${PROJECT_VERSION_PATCH}u
  TORVIX_DEBUG_BUILD=$<BOOL:$<STREQUAL:${CMAKE_BUILD_TYPE},Debug>>)
target_link_libraries(test_version_resource PRIVATE GTest::gtest_main version
                      torvix_warnings torvix_win32_static)
add_test(NAME test_version_resource COMMAND test_version_resource)
set_tests_properties(test_version_resource PROPERTIES TIMEOUT 600)
