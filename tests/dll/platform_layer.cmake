# The platform layer of this build, compiled into the test program.
add_executable(test_platform platform_test.cpp)
target_link_libraries(test_platform PRIVATE torvix_test_support GTest::gtest_main
                      torvix_warnings torvix_win32_static)
add_test(NAME test_platform COMMAND test_platform)
set_tests_properties(test_platform PROPERTIES TIMEOUT 600)
