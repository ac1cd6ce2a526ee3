# Checks that every folder includes only itself and the layers below it:
#   cmake -DROOT=<source tree> -P include_layers.cmake
# The layers, lowest first; folders of one layer do not include each other.
# A top-level folder missing from the table fails the check, so that a new
# one is given its place. Tests (files under a tests/ folder) may also
# include the programs, whose books and fixtures they run.
set(layers
  "platform"
  "common isam"
  "chime"
  "addressbook"
  "firmbook homebook reminder alarm calendar quillbox phonebook"
  "tools bench")

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(programs_layer ${rank_firmbook})

file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
set(faults "")
foreach(folder IN LISTS top)
  if(NOT IS_DIRECTORY ${ROOT}/${folder} OR folder MATCHES "^(\\.|build|cmake|scripts|demo)")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  if(NOT DEFINED rank_${folder})
    string(APPEND faults "${folder}/: a folder with no place in the layer table\n")
    continue()
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*" "\\1" target "${line}")
      if(target STREQUAL folder)
        continue()
      endif()
      if(DEFINED rank_${target} AND source MATCHES "/tests/" AND rank_${target} EQUAL programs_layer)
        continue()
      endif()
      if(NOT DEFINED rank_${target} OR NOT rank_${target} LESS rank_${folder})
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
        string(APPEND faults "${source}: includes ${header}, which is not below ${folder}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers:\n${faults}")
endif()
message(STATUS "Every include goes to the folder itself or a layer below it")
