# Installation and packages, made from the release builds:
#   cmake --workflow --preset win32-release   build/win32-release/packages/torvix-<version>-win32.zip
#   cmake --workflow --preset host-release    build/host-release/packages/torvix-<version>-Linux-x86_64.tar.gz
#   cmake --install build/host-release --prefix DIR   the same files, installed
# Beside each package: SHA256SUMS.  The Windows package holds torvix.dll and
# torvix.exe (bin); for programs that link the DLL themselves torvix.def,
# torvix-decorated.def, the mingw import library libtorvix.dll.a and the
# COFF import library torvix.lib (lib); torvix.h (include); the package's
# README, LICENSE and CHANGELOG.md (top folder); the guide, the example
# panel, the callers' examples and the Python binding (doc).  The Linux
# package holds libtorvix.so.<version> with its links (lib), the tool (bin),
# the header, and the same documents and examples in share/doc/torvix.  Both
# hold a pkg-config file (lib/pkgconfig) and a CMake package
# (lib/cmake/torvix: find_package(torvix CONFIG) gives torvix::torvix).
include(GNUInstallDirs)
if(WIN32)
  set(TORVIX_DOC_DIR doc)
else()
  set(TORVIX_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

# On Windows the import library (lib) is the one the DLL's build writes: it
# binds decorated stdcall references (Foo@16) to the undecorated exports.
install(TARGETS torvix
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/torvix.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/include/torvix.def
                ${PROJECT_SOURCE_DIR}/include/torvix-decorated.def ${TORVIX_MSVC_IMPORT_LIBRARY}
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
if(TARGET torvix_tool)
  install(TARGETS torvix_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cycle-support blocks for a CNC operator panel")

# The package's own README, with this package's folders and version; it
# lies with LICENSE and CHANGELOG.md in the zip's top folder, and in the
# tarball's documentation folder (an installation prefix keeps no files of
# its own at its top).
if(WIN32)
  set(TORVIX_TOP_DOC_DIR .)
  set(TORVIX_PACKAGE_SYSTEM "32-bit Windows")
  set(TORVIX_PACKAGE_CONTENTS [=[
| Folder | What |
|---|---|
| `bin` | `torvix.dll` (32-bit, for 32-bit programs only), `torvix.exe` (the command-line tool) |
| `include` | `torvix.h` |
| `lib` | `torvix.lib` (Microsoft's linker, lld-link), `libtorvix.dll.a` (mingw), `torvix.def`, `torvix-decorated.def`, `cmake/torvix` (CMake package), `pkgconfig/torvix.pc` (mingw) |
| `doc` | `guide.md`, `examples` (the example panel; C, VB6/VBA, C# and CMake callers), `bindings/python` |]=])
else()
  set(TORVIX_TOP_DOC_DIR ${TORVIX_DOC_DIR})
  set(TORVIX_PACKAGE_SYSTEM "Linux ${CMAKE_SYSTEM_PROCESSOR}")
  set(TORVIX_PACKAGE_CONTENTS [=[
| Folder | What |
|---|---|
| `bin` | `torvix` (the command-line tool) |
| `include` | `torvix.h` |
| `lib` | `libtorvix.so.@PROJECT_VERSION@` with the links `libtorvix.so.@PROJECT_VERSION_MAJOR@` and `libtorvix.so`, `cmake/torvix` (CMake package), `pkgconfig/torvix.pc` |
| `@TORVIX_DOC_DIR@` | this README, `LICENSE`, `CHANGELOG.md`, `guide.md`, `examples` (the example panel; C, VB6/VBA, C# and CMake callers), `bindings/python` |]=])
  string(CONFIGURE "${TORVIX_PACKAGE_CONTENTS}" TORVIX_PACKAGE_CONTENTS @ONLY)
endif()
if(WIN32)
  set(TORVIX_PACKAGE_MINIMUM [=[
`torvix.dll` runs in 32-bit programs on Windows XP (5.1) or later, 32-bit and
64-bit Windows alike, and needs only `KERNEL32.dll`, `msvcrt.dll` and
`OLEAUT32.dll` (the compiler's runtime is linked in). `torvix.exe` needs
Windows 7 or later (its workbench uses Winsock 2 of Windows 7).]=])
  set(TORVIX_PACKAGE_INSTALL [=[
Nothing is registered: put `bin	orvix.dll` beside the panel's program (the
`.exe` that loads it; the guide's *Deployment* says why), and `bin	orvix.exe`
anywhere with a copy of `torvix.dll` beside it. To build against the DLL,
point the compiler at `include` and the linker at `lib` (`torvix.lib` for
Microsoft's linker, `libtorvix.dll.a` for mingw), or CMake's
`CMAKE_PREFIX_PATH` at this folder. The debug information of both binaries
is in `torvix-@PROJECT_VERSION@-win32-debug.zip` beside this package: unpack
it into this folder (it adds `bin\.debug`), and gdb and
`i686-w64-mingw32-addr2line` find it through each binary's debug link.]=])
  set(TORVIX_PACKAGE_CALLERS [=[
All are for Windows and the 32-bit DLL: `doc/examples/c` (C, linked through
an import library and loaded by ordinal), `doc/examples/vb6` (VB6/VBA),
`doc/examples/dotnet` (C#), `doc/examples/consumer` (CMake and pkg-config; it
builds on Linux too), `doc/bindings/python` (Python, ctypes).]=])
else()
  set(TORVIX_PACKAGE_MINIMUM [=[
Linux on x86-64 with glibc 2.33 or later for `libtorvix.so` (it needs no
other library); the `torvix` tool needs glibc 2.34 and the C++ library of GCC
11 or later (`GLIBCXX_3.4.29`), as in Debian 12 or Ubuntu 22.04.]=])
  set(TORVIX_PACKAGE_INSTALL [=[
Copy the folders into a prefix, such as `/usr/local`:

    sudo cp -r bin include lib share /usr/local/
    sudo ldconfig

`lib` holds the library with its two links (`ldconfig` makes the loader
find it when `lib` is one of its folders, as `/usr/local/lib` is; for
another prefix such as `/opt/torvix` add its `lib` to a file in
`/etc/ld.so.conf.d/` first, or set `LD_LIBRARY_PATH`), `lib/pkgconfig` the
pkg-config file (for another prefix set `PKG_CONFIG_PATH`), `lib/cmake/torvix`
the CMake package (set `CMAKE_PREFIX_PATH` to the prefix), `include` the
header, `bin` the tool, which finds the library through its RPATH
(`$ORIGIN/../lib`) without `ldconfig`, `share/man/man1` its manual page
(`man torvix`) and `share/bash-completion/completions` its bash completion.
The package also runs from where it was unpacked. The debug information of
the library and the tool is in `torvix-@PROJECT_VERSION@-Linux-@CMAKE_SYSTEM_PROCESSOR@-debug.tar.gz`
beside this package: unpack it into the same folder (it adds `lib/.debug`
and `bin/.debug`), and gdb and addr2line find it through each binary's debug
link and build id.]=])
  set(TORVIX_PACKAGE_CALLERS [=[
For Linux: `@TORVIX_DOC_DIR@/examples/consumer/consumer.c` (C, built with the
CMake package or pkg-config as the guide shows) and
`@TORVIX_DOC_DIR@/bindings/python` (Python, ctypes). For Windows and the
32-bit DLL, shipped here for reference: `examples/c` (C; they include
`windows.h` and do not build on Linux), `examples/vb6` (VB6/VBA) and
`examples/dotnet` (C#, which also runs with mono against `libtorvix.so`, see
the guide).]=])
endif()
foreach(part MINIMUM INSTALL CALLERS)
  string(CONFIGURE "${TORVIX_PACKAGE_${part}}" TORVIX_PACKAGE_${part} @ONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/README.md.in
               ${PROJECT_BINARY_DIR}/package/README.md @ONLY)
# The notices of what the binaries carry of other projects, beside LICENSE.
include(${PROJECT_SOURCE_DIR}/cmake/package/ThirdPartyNotices.cmake)
torvix_write_third_party_notices(${PROJECT_BINARY_DIR}/package/THIRD-PARTY-NOTICES.txt)
install(FILES ${PROJECT_BINARY_DIR}/package/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_BINARY_DIR}/package/THIRD-PARTY-NOTICES.txt ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TORVIX_TOP_DOC_DIR})
# The guide with the picture it shows.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/workbench.png
        DESTINATION ${TORVIX_DOC_DIR})
# The manual page and the bash completion of the tool, where a Linux system
# looks for them below the prefix.
if(TARGET torvix_tool AND NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/torvix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/torvix.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME torvix)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/panel
        DESTINATION ${TORVIX_DOC_DIR}/examples)
# The callers' examples (C, VB6/VBA, C#, a CMake and pkg-config consumer) and
# the Python binding with its example, its tests and its pyproject.toml; the
# guide's chapter on callers holds the same files.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/c ${PROJECT_SOURCE_DIR}/examples/vb6
                  ${PROJECT_SOURCE_DIR}/examples/dotnet ${PROJECT_SOURCE_DIR}/examples/consumer
        DESTINATION ${TORVIX_DOC_DIR}/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python
        DESTINATION ${TORVIX_DOC_DIR}/bindings
        PATTERN __pycache__ EXCLUDE PATTERN pyproject.toml.in EXCLUDE)
configure_file(${PROJECT_SOURCE_DIR}/bindings/python/pyproject.toml.in
               ${PROJECT_BINARY_DIR}/package/pyproject.toml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/pyproject.toml
        DESTINATION ${TORVIX_DOC_DIR}/bindings/python)

# The pkg-config file and the CMake package; both find the package folder
# from their own place.
set(TORVIX_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/torvix)
file(RELATIVE_PATH TORVIX_CONFIG_TO_PREFIX /prefix/${TORVIX_CONFIG_DIR} /prefix)
file(RELATIVE_PATH TORVIX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" TORVIX_CONFIG_TO_PREFIX "${TORVIX_CONFIG_TO_PREFIX}")
string(REGEX REPLACE "/$" "" TORVIX_PC_TO_PREFIX "${TORVIX_PC_TO_PREFIX}")
if(WIN32)
  set(TORVIX_CONFIG_NOTE ", its import library and oleaut32 (SysFreeString)")
  set(TORVIX_CONFIG_LIBRARY [=[
  set_target_properties(torvix::torvix PROPERTIES
    IMPORTED_LOCATION "${_torvix_prefix}/bin/torvix.dll"
    IMPORTED_IMPLIB "${_torvix_prefix}/lib/libtorvix.dll.a"
    INTERFACE_LINK_LIBRARIES oleaut32)
  # Microsoft's linker (and lld-link) take the COFF import library.
  if(MSVC)
    set_target_properties(torvix::torvix PROPERTIES
      IMPORTED_IMPLIB "${_torvix_prefix}/lib/torvix.lib")
  endif()]=])
  set(TORVIX_PC_EXTRA_LIBS " -loleaut32")
else()
  set(TORVIX_CONFIG_NOTE " (libtorvix.so.${PROJECT_VERSION_MAJOR})")
  set(TORVIX_CONFIG_LIBRARY "  set_target_properties(torvix::torvix PROPERTIES
    IMPORTED_LOCATION \"\${_torvix_prefix}/${CMAKE_INSTALL_LIBDIR}/libtorvix.so.${PROJECT_VERSION}\"
    IMPORTED_SONAME libtorvix.so.${PROJECT_VERSION_MAJOR})")
  set(TORVIX_PC_EXTRA_LIBS "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/torvixConfig.cmake.in
               ${PROJECT_BINARY_DIR}/package/torvixConfig.cmake @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/torvix.pc.in
               ${PROJECT_BINARY_DIR}/package/torvix.pc @ONLY)
include(CMakePackageConfigHelpers)
# Any later version of the same major version will do; the version file
# also refuses a program of another pointer size (the DLL is 32-bit).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/torvixConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/torvixConfig.cmake
              ${PROJECT_BINARY_DIR}/package/torvixConfigVersion.cmake
        DESTINATION ${TORVIX_CONFIG_DIR})
install(FILES ${PROJECT_BINARY_DIR}/package/torvix.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME torvix)
set(CPACK_PACKAGE_VENDOR "torvix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME torvix-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME torvix-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The packages hold stripped binaries, each with a .gnu_debuglink to its
# debug file; the debug files go into a debug archive beside the package
# (cmake/package/PreparePackage.cmake).  Every time in both is
# TORVIX_SOURCE_DATE_EPOCH (cmake/Reproducible.cmake), and the zip's text
# files for Windows tools have CR LF line ends: the documents, the header,
# the export lists and the C, C# and VB6/VBA sources.  The example panel
# keeps its files as the tests read them, and the files for tools that
# read either line end (Python, CMake, pkg-config) keep LF.
set(CPACK_STRIP_FILES OFF)
set(CPACK_TORVIX_SOURCE_DATE_EPOCH "${TORVIX_SOURCE_DATE_EPOCH}")
set(CPACK_TORVIX_STRIP ${CMAKE_STRIP})
set(CPACK_TORVIX_OBJCOPY ${CMAKE_OBJCOPY})
if(WIN32)
  set(CPACK_TORVIX_BINARIES bin/torvix.dll)
  if(TARGET torvix_tool)
    list(APPEND CPACK_TORVIX_BINARIES bin/torvix.exe)
  endif()
  set(CPACK_TORVIX_CRLF_GLOBS *.md *.txt LICENSE *.bas *.cs *.c *.h *.def)
else()
  set(CPACK_TORVIX_BINARIES ${CMAKE_INSTALL_LIBDIR}/libtorvix.so.${PROJECT_VERSION})
  if(TARGET torvix_tool)
    list(APPEND CPACK_TORVIX_BINARIES ${CMAKE_INSTALL_BINDIR}/torvix)
  endif()
  set(CPACK_TORVIX_CRLF_GLOBS "")
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package/PreparePackage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package/WriteChecksums.cmake)
include(CPack)
