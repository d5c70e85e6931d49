# Installation and packages, made from the release builds:
#   cmake --workflow --preset win32-release   build/win32-release/packages/torvix-<version>-win32.zip
#   cmake --workflow --preset host-release    build/host-release/packages/torvix-<version>-Linux-x86_64.tar.gz
#   cmake --install build/host-release --prefix DIR   header, library, tool, guide
# The Windows package holds torvix.dll and torvix.exe (bin); for programs
# that link the DLL themselves torvix.def, torvix-decorated.def, the mingw
# import library libtorvix.dll.a and the COFF import library torvix.lib
# (lib); torvix.h (include); the guide, the README, the example panel, the
# callers' examples and the Python binding (doc).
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
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${TORVIX_DOC_DIR} OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/panel
        DESTINATION ${TORVIX_DOC_DIR}/examples)
# The callers' examples (C, VB6/VBA, C#) and the Python binding with its
# example; the guide's chapter on callers holds the same files.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/c ${PROJECT_SOURCE_DIR}/examples/vb6
                  ${PROJECT_SOURCE_DIR}/examples/dotnet
        DESTINATION ${TORVIX_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/bindings/python/torvix.py
              ${PROJECT_SOURCE_DIR}/bindings/python/example.py
        DESTINATION ${TORVIX_DOC_DIR}/bindings/python)

set(CPACK_PACKAGE_NAME torvix)
set(CPACK_PACKAGE_VENDOR "torvix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cycle-support blocks for a CNC operator panel")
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
include(CPack)
