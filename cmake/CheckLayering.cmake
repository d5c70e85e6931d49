# Checks that the library's folders include each other only downwards:
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayering.cmake
# Each folder below src/ has a layer, bottom up; a source or header may
# include headers of its own layer and of the layers below it, never of one
# above.  Fails with the list of every include that reaches up.
set(layers platform text trace config blockgen reference interface)

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED rank_${folder})
    string(APPEND faults "  src/${file}: folder ${folder} has no layer\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*$" "\\1" target "${line}")
    if(NOT DEFINED rank_${target})
      string(APPEND faults "  src/${file}: ${line} (folder ${target} has no layer)\n")
    elseif(rank_${target} GREATER rank_${folder})
      string(APPEND faults "  src/${file}: ${line} (${folder} lies below ${target})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that reach up a layer:\n${faults}")
endif()
