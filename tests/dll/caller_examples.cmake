# The caller examples (examples/c, examples/dotnet) convert this line in the
# example panel's run folder and must print this block's end.
set(example_panel ${PROJECT_SOURCE_DIR}/examples/panel)
set(example_line "N10 DRL22(10,0,2,-15)")
set(example_expected "\nN10 DRL22\\(10,0,2,-15,,\\)\n;#END#[^\n]*\n; 5 lines, entry 4")
set(caller_example_check ${CMAKE_CURRENT_SOURCE_DIR}/run_caller_example.cmake)

if(WIN32)
  # The C examples: one linked through the import library, one that loads
  # the DLL by name and ordinal; wine finds torvix.dll through WINEPATH.
  string(REPLACE "/" "\\" example_run_native "Z:${example_panel}/run")
  foreach(example convert_line load_by_ordinal)
    add_executable(example_${example} ${PROJECT_SOURCE_DIR}/examples/c/${example}.c)
    set_target_properties(example_${example} PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
    target_include_directories(example_${example} PRIVATE ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(example_${example} PRIVATE torvix_warnings torvix_win32_static)
    add_dependencies(example_${example} torvix)
    add_test(NAME test_example_${example}
             COMMAND ${CMAKE_COMMAND} "-DEXPECT=${example_expected}" -P ${caller_example_check}
                     -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:example_${example}>
                        "${example_line}" ${example_run_native})
    set_tests_properties(test_example_${example} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "WINEPATH=${library_dir_native}")
  endforeach()
  target_link_libraries(example_convert_line PRIVATE torvix oleaut32)

  # A caller of Microsoft's toolchain: msvc_link_test.c compiled by clang for
  # i686-pc-windows-msvc and linked by lld-link against torvix.lib, with no C
  # runtime (kernel32's ExitProcess from an import library made here).
  find_program(TORVIX_CLANG NAMES clang clang-14 REQUIRED)
  find_program(TORVIX_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
  set(msvc_dir ${CMAKE_CURRENT_BINARY_DIR}/msvc_link)
  set(msvc_object ${msvc_dir}/msvc_link_test.obj)
  set(msvc_kernel32 ${msvc_dir}/kernel32.lib)
  set(msvc_program ${msvc_dir}/test_msvc_link.exe)
  add_custom_command(OUTPUT ${msvc_program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${msvc_dir}
    COMMAND ${TORVIX_CLANG} --target=i686-pc-windows-msvc -ffreestanding -std=c99 -Wall -Wextra
            -Wpedantic -Werror -Wno-language-extension-token -I${PROJECT_SOURCE_DIR}/include
            -c ${CMAKE_CURRENT_SOURCE_DIR}/msvc_link_test.c -o ${msvc_object}
    COMMAND ${TORVIX_LLVM_DLLTOOL} -m i386 -k -d ${CMAKE_CURRENT_SOURCE_DIR}/kernel32-exit.def
            -l ${msvc_kernel32}
    COMMAND ${TORVIX_LLD_LINK} /nologo /machine:x86 /subsystem:console /entry:mainCRTStartup
            /nodefaultlib ${msvc_object} ${TORVIX_MSVC_IMPORT_LIBRARY} ${msvc_kernel32}
            /out:${msvc_program}
    DEPENDS msvc_link_test.c kernel32-exit.def ${PROJECT_SOURCE_DIR}/include/torvix.h
            ${TORVIX_MSVC_IMPORT_LIBRARY}
    COMMENT "Linking a C program against torvix.lib with lld-link"
    VERBATIM)
  add_custom_target(test_msvc_link ALL DEPENDS ${msvc_program})
  # torvix.lib is made at the top level; the test runs the DLL.
  add_dependencies(test_msvc_link torvix_msvc_import_library torvix)
  add_test(NAME test_msvc_link COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${msvc_program})
  set_tests_properties(test_msvc_link PROPERTIES TIMEOUT 600
                       ENVIRONMENT "WINEPATH=${library_dir_native}")
endif()

if(NOT WIN32)
  # The guide shows the callers' examples as copies of these files.
  add_test(NAME test_guide_examples
           COMMAND ${CMAKE_COMMAND} -DGUIDE=${PROJECT_SOURCE_DIR}/docs/guide.md
                   -DROOT=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/check_guide_examples.cmake)

  # Callers of other languages, against libtorvix.so and the example panel:
  # the Python binding's tests and the C# example (mono).  Each is left out,
  # with a note, when its interpreter or compiler is not installed, except
  # under CI, where every tool must be there.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME test_python_binding
             COMMAND ${Python3_EXECUTABLE} -m unittest discover -v
                     -s ${PROJECT_SOURCE_DIR}/bindings/python/tests -p "test_*.py")
    set_tests_properties(test_python_binding PROPERTIES TIMEOUT 300 ENVIRONMENT
      "TORVIX_LIBRARY=$<TARGET_FILE:torvix>;TORVIX_PANEL=${example_panel};PYTHONPATH=${PROJECT_SOURCE_DIR}/bindings/python;PYTHONDONTWRITEBYTECODE=1")
    add_test(NAME test_python_example
             COMMAND ${CMAKE_COMMAND} "-DEXPECT=${example_expected}" -P ${caller_example_check}
                     -- ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/bindings/python/example.py
                        "${example_line}" ${example_panel}/run)
    set_tests_properties(test_python_example PROPERTIES TIMEOUT 300 ENVIRONMENT
      "TORVIX_LIBRARY=$<TARGET_FILE:torvix>;PYTHONPATH=${PROJECT_SOURCE_DIR}/bindings/python;PYTHONDONTWRITEBYTECODE=1")
  elseif("$ENV{CI}")
    message(FATAL_ERROR "python3 not found: CI needs it (scripts/install-deps.sh)")
  else()
    message(STATUS "python3 not found: the Python binding's tests are left out")
  endif()

  find_program(TORVIX_MCS mcs)
  find_program(TORVIX_MONO mono)
  if(TORVIX_MCS AND TORVIX_MONO)
    set(example_program ${CMAKE_CURRENT_BINARY_DIR}/TorvixExample.exe)
    set(example_source ${PROJECT_SOURCE_DIR}/examples/dotnet/TorvixExample.cs)
    add_custom_command(OUTPUT ${example_program}
      COMMAND ${TORVIX_MCS} -nologo -warnaserror -out:${example_program} ${example_source}
      DEPENDS ${example_source}
      COMMENT "Compiling the C# example with mono"
      VERBATIM)
    add_custom_target(torvix_dotnet_example ALL DEPENDS ${example_program})
    # DllImport("torvix") finds libtorvix.so through LD_LIBRARY_PATH.  The
    # last line is printed only when all three conversions agreed.
    add_test(NAME test_dotnet_example
             COMMAND ${CMAKE_COMMAND} "-DEXPECT=${example_expected}\n; the wide and the reference conversions agree\n"
                     -DWORKDIR=${example_panel}/run -P ${caller_example_check}
                     -- ${TORVIX_MONO} ${example_program} "${example_line}")
    set_tests_properties(test_dotnet_example PROPERTIES TIMEOUT 300
      ENVIRONMENT "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:torvix>")
  elseif("$ENV{CI}")
    message(FATAL_ERROR "mcs or mono not found: CI needs them (scripts/install-deps.sh)")
  else()
    message(STATUS "mcs or mono not found: the C# example is left out")
  endif()
endif()
