# Run by CPack after it made the packages: writes SHA256SUMS into the
# packages folder, one line "HASH  FILE" per package and per debug archive
# (cmake/package/PreparePackage.cmake writes it beside the package), as
# sha256sum writes and checks it (sha256sum -c SHA256SUMS).  CPack hands the
# packages over from its staging folder, before it copies them beside the
# file.
set(sums "")
set(files ${CPACK_PACKAGE_FILES})
foreach(debug_archive ${CPACK_PACKAGE_FILE_NAME}-debug.zip ${CPACK_PACKAGE_FILE_NAME}-debug.tar.gz)
  if(EXISTS ${CPACK_PACKAGE_DIRECTORY}/${debug_archive})
    list(APPEND files ${CPACK_PACKAGE_DIRECTORY}/${debug_archive})
  endif()
endforeach()
foreach(package IN LISTS files)
  file(SHA256 ${package} hash)
  get_filename_component(name ${package} NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
message(STATUS "SHA256SUMS written in ${CPACK_PACKAGE_DIRECTORY}")
