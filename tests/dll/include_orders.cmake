# Include orders of the public header, each compiled as C and as C++ into
# one test program.  An order lists the headers as they come; "ntstatus"
# stands for windows.h under WIN32_NO_STATUS followed by ntstatus.h, the way
# a program gets both.
if(WIN32)
  set(include_orders
      "torvix_only:torvix.h"
      "windows_first:windows.h,torvix.h"
      "torvix_first:torvix.h,windows.h"
      "ntstatus_first:ntstatus,torvix.h"
      "torvix_before_ntstatus:torvix.h,ntstatus")
else()
  set(include_orders "torvix_only:torvix.h")
endif()
set(case_dir ${CMAKE_CURRENT_BINARY_DIR}/include_order)
set(case_sources "")
set(case_list "")
foreach(order IN LISTS include_orders)
  string(REPLACE ":" ";" parts "${order}")
  list(GET parts 0 name)
  list(GET parts 1 headers)
  string(REPLACE "," ";" headers "${headers}")
  set(includes "")
  set(windows false)
  foreach(header IN LISTS headers)
    if(header STREQUAL "ntstatus")
      string(APPEND includes "#define WIN32_NO_STATUS\n#include <windows.h>\n"
             "#undef WIN32_NO_STATUS\n#include <ntstatus.h>\n")
      set(windows true)
    elseif(header STREQUAL "windows.h")
      string(APPEND includes "#include <windows.h>\n")
      set(windows true)
    else()
      string(APPEND includes "#include \"${header}\"\n")
    endif()
  endforeach()
  string(REPLACE ";" ", " header_text "${headers}")
  foreach(language c cpp)
    set(function include_order_${name}_${language})
    set(source ${case_dir}/${name}.${language})
    file(CONFIGURE OUTPUT ${source} CONTENT
         "/* Generated: ${header_text} */\n${includes}#include \"include_order_case.h\"\nTORVIX_INCLUDE_ORDER_CASE(${function})\n")
    list(APPEND case_sources ${source})
    string(APPEND case_list
           "TORVIX_INCLUDE_ORDER(${function}, \"${header_text} (${language})\", ${windows})\n")
  endforeach()
endforeach()
file(CONFIGURE OUTPUT ${case_dir}/include_order_cases.inc CONTENT "${case_list}")
add_executable(test_include_order include_order/include_order_test.cpp ${case_sources})
target_include_directories(test_include_order PRIVATE ${PROJECT_SOURCE_DIR}/include
                           ${CMAKE_CURRENT_SOURCE_DIR}/include_order ${case_dir})
target_link_libraries(test_include_order PRIVATE GTest::gtest_main torvix_warnings
                      torvix_win32_static)
set_target_properties(test_include_order PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
add_test(NAME test_include_order COMMAND test_include_order)
