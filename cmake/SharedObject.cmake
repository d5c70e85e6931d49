# What libtorvix.so carries for Linux callers:
#  - the file libtorvix.so.MAJOR.MINOR.PATCH with the SONAME libtorvix.so.MAJOR
#    and the links libtorvix.so.MAJOR (for the loader) and libtorvix.so (for
#    the linker);
#  - its exports in the version node of include/libtorvix.map;
#  - its own calls bound to its own functions (-Bsymbolic): the wide result
#    is made by the library's SysAllocStringLen even when the program or a
#    library loaded before defines one of that name.
set_target_properties(torvix PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/include/libtorvix.map)
target_link_options(torvix PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/include/libtorvix.map -Wl,-Bsymbolic)
