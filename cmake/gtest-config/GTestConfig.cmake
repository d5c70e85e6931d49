# Package file for the GoogleTest built from sources in the win32 build
# (cmake/GoogleTestWin32.cmake defines the targets before the tests ask).
if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
  set(GTest_FOUND TRUE)
else()
  set(GTest_FOUND FALSE)
  set(GTest_NOT_FOUND_MESSAGE "GoogleTest targets missing: include GoogleTestWin32.cmake first")
endif()
