# Fails when a source file includes a header of a folder above its own.
#
#   cmake -DSOURCE_DIR=<tree> -P scripts/check_include_order.cmake
#
# The layers, from the bottom up.  A file belongs to the layer of the longest
# prefix that matches its path; it may include headers of its own layer and
# of the layers below.  Sub-folders of one layer (families/solids/,
# families/beams/, ...) may include each other.  A source folder that is in
# no layer fails the check, so that a new folder gets its place here and its
# line in docs/architecture.md.
set(voran_layers
  "kernel/fortio/|kernel/array.hpp"   # arrays, file layer and format engine: the program's base
  "records/"                          # shared records
  "kernel/"                           # the run-time layer
  "tabout/"                           # the results formatter (links the base only)
  "fe/"                               # finite-element system and element libraries
  "solvers/"                          # sparse solvers
  "laws/"                             # constitutive laws
  "output/"                           # results files, Gmsh, non-linear outputs
  "model/"                            # model modules and loads
  "families/"                         # element families
  "estimator/"                        # error estimator
  "modules/"                          # analysis modules
  "boundary/"                         # boundary elements
  "app/")                             # the programs' main functions

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_include_order: set SOURCE_DIR")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# Layer number of a path relative to SOURCE_DIR, -1 when no layer matches.
function(voran_layer_of path out)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(layer IN LISTS voran_layers)
    string(REPLACE "|" ";" prefixes "${layer}")
    foreach(prefix IN LISTS prefixes)
      string(LENGTH "${prefix}" length)
      string(SUBSTRING "${path}" 0 ${length} head)
      if(head STREQUAL prefix AND length GREATER best_length)
        set(best ${index})
        set(best_length ${length})
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# Every folder of the tree but the tests and benchmarks (which sit above
# everything), the build trees and the folders that hold no sources.
file(GLOB folders RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(sources)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}" OR folder MATCHES "^(\\.|build|tests$|bench$|examples$|docs$|scripts$|share$)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp")
  list(APPEND sources ${found})
endforeach()
set(failures 0)
foreach(source IN LISTS sources)
  voran_layer_of("${source}" own)
  if(own EQUAL -1)
    message("${source}: its folder has no place in the include order (scripts/check_include_order.cmake)")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    voran_layer_of("${header}" target)
    if(target GREATER own)
      message("${source}: includes \"${header}\", which lies above it")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the include order")
endif()
list(LENGTH sources count)
message(STATUS "include order kept by ${count} files")
