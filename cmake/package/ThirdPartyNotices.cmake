# THIRD-PARTY-NOTICES.txt: the notices of what the packaged binaries carry
# of other projects, generated from the list below of what is linked into
# them.  Each entry names the component, the binaries that carry it, its
# licence and a file of it that the build uses (a header it compiles in, a
# static library it links); the notice is the copyright file of the Debian
# package that installed that file (/usr/share/doc/PACKAGE/copyright), whole,
# or, for a copyright file that covers far more than is linked (Boost's),
# the copyright lines of the linked headers and the licence's own text from
# that file.
#   torvix_write_third_party_notices(OUTPUT)
include_guard(GLOBAL)

# torvix_third_party(NAME BINARIES LICENCE FILE [HEADERS header...])
# Adds a component to the list; with HEADERS, the notice is their copyright
# lines and the text of LICENCE from the copyright file.
macro(torvix_third_party name binaries licence linked_file)
  list(APPEND TORVIX_THIRD_PARTY "${name}")
  set(TORVIX_THIRD_PARTY_${name}_BINARIES "${binaries}")
  set(TORVIX_THIRD_PARTY_${name}_LICENCE "${licence}")
  set(TORVIX_THIRD_PARTY_${name}_FILE "${linked_file}")
  set(TORVIX_THIRD_PARTY_${name}_HEADERS "${ARGN}")
endmacro()

# The list: what the tool compiles in (header-only libraries) and, on
# Windows, the compiler's runtime that torvix_win32_static links into the
# DLL and the tool.
set(TORVIX_THIRD_PARTY "")
if(WIN32)
  set(tool_binary bin/torvix.exe)
else()
  set(tool_binary bin/torvix)
endif()
if(TARGET torvix_tool)
  torvix_third_party(CLI11 "${tool_binary} (command line)" BSD-3-clause
                     ${TORVIX_CLI11_INCLUDE_DIR}/CLI/CLI.hpp)
  torvix_third_party(Boost.Asio-Beast "${tool_binary} (torvix serve's HTTP server)" BSL-1.0
                     ${TORVIX_boost_INCLUDE_DIR}/boost/beast.hpp
                     ${TORVIX_boost_INCLUDE_DIR}/boost/asio.hpp
                     ${TORVIX_boost_INCLUDE_DIR}/boost/beast.hpp)
  torvix_third_party(nlohmann-json "${tool_binary} (torvix serve's JSON)" MIT
                     ${TORVIX_nlohmann_INCLUDE_DIR}/nlohmann/json.hpp)
endif()
if(WIN32)
  set(runtime_binaries "bin/torvix.dll")
  if(TARGET torvix_tool)
    string(APPEND runtime_binaries ", ${tool_binary}")
  endif()
  foreach(runtime_file libstdc++.a crt2.o)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_file}
                    OUTPUT_VARIABLE ${runtime_file}_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  torvix_third_party(GCC-runtime "${runtime_binaries} (libgcc, libstdc++, linked statically)"
                     "GPL-3.0-or-later WITH GCC-exception-3.1" ${libstdc++.a_path})
  torvix_third_party(mingw-w64-runtime
                     "${runtime_binaries} (start-up code and C runtime helpers; ${tool_binary} also winpthreads)"
                     "ZPL-2.1, MIT and others, see below" ${crt2.o_path})
endif()

# The Debian package that installed file, in package_var.
function(torvix_debian_package file package_var)
  get_filename_component(real ${file} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${real} belongs to no Debian package: its notice cannot be found")
  endif()
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  string(STRIP "${owner}" owner)
  set(${package_var} ${owner} PARENT_SCOPE)
endfunction()

function(torvix_write_third_party_notices output)
  set(text "Third-party notices of torvix ${PROJECT_VERSION} (${TORVIX_PACKAGE_SYSTEM})\n\n")
  string(APPEND text "torvix itself is under the MIT licence (LICENSE). Its binaries carry code\n"
                     "of the components below; each comes with its notice.\n")
  if(NOT TORVIX_THIRD_PARTY)
    string(APPEND text "\nNone: the binaries link only the system's own libraries.\n")
  endif()
  foreach(name IN LISTS TORVIX_THIRD_PARTY)
    set(file ${TORVIX_THIRD_PARTY_${name}_FILE})
    set(licence ${TORVIX_THIRD_PARTY_${name}_LICENCE})
    torvix_debian_package(${file} package)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version ERROR_QUIET)
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${copyright})
      message(FATAL_ERROR "${copyright} not found: the notice of ${name} is missing")
    endif()
    string(APPEND text "\n"
      "==============================================================================\n"
      "${name}\n"
      "  in:       ${TORVIX_THIRD_PARTY_${name}_BINARIES}\n"
      "  licence:  ${licence}\n"
      "  from:     Debian package ${package} ${version}\n"
      "==============================================================================\n\n")
    set(headers ${TORVIX_THIRD_PARTY_${name}_HEADERS})
    if(headers)
      foreach(header IN LISTS headers)
        file(STRINGS ${header} lines REGEX "Copyright")
        foreach(line IN LISTS lines)
          string(REGEX REPLACE "^[/ ]+" "" line "${line}")
          string(APPEND text "${line}\n")
        endforeach()
      endforeach()
      # The licence's own paragraph of the copyright file: "License: NAME"
      # followed by its text, each line indented, "." for an empty line.
      file(STRINGS ${copyright} lines)
      set(inside FALSE)
      set(licence_text "")
      foreach(line IN LISTS lines)
        if(line STREQUAL "License: ${licence}")
          set(inside TRUE)
          set(licence_text "")
        elseif(inside AND line MATCHES "^ ")
          string(REGEX REPLACE "^ " "" line "${line}")
          if(line STREQUAL ".")
            set(line "")
          endif()
          string(APPEND licence_text "${line}\n")
        elseif(inside)
          if(NOT licence_text STREQUAL "")
            break()
          endif()
          set(inside FALSE)
        endif()
      endforeach()
      if(licence_text STREQUAL "")
        message(FATAL_ERROR "${copyright} has no text of the licence ${licence}")
      endif()
      string(APPEND text "\n${licence_text}")
    else()
      file(READ ${copyright} notice)
      string(APPEND text "${notice}")
    endif()
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()
