# Run by CPack after it made the packages: writes SHA256SUMS into the
# packages folder, one line "HASH  FILE" per package, as sha256sum writes
# and checks it (sha256sum -c SHA256SUMS).  CPack hands the packages over
# from its staging folder, before it copies them beside the file.
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(SHA256 ${package} hash)
  get_filename_component(name ${package} NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
message(STATUS "SHA256SUMS written in ${CPACK_PACKAGE_DIRECTORY}")
