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
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/README.md.in
               ${PROJECT_BINARY_DIR}/package/README.md @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TORVIX_TOP_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${TORVIX_DOC_DIR})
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
# The packages hold stripped binaries; the build folders keep the debug ones.
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package/WriteChecksums.cmake)
include(CPack)
