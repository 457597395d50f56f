# The layers of the tree and what each may see:
#
#   platform/      nothing of ours (the system, SQLite)
#   toolbox/       platform/, and <setwick/ini.h> for the library's codes
#   ini/           toolbox/, platform/, <setwick/ini.h>
#   platform/ui/   nothing of ours (GTK)
#   Setwick/       <setwick/ini.h> and platform/ui/
#   examples/, tools/, python/, <setwick/ini.hpp>   <setwick/ini.h> only
#                  (python/ also pybind11 and Python's own headers)
#   tests/, bench/, fuzz/   everything
#
# Headers are included by their path from the top of the tree
# ("toolbox/memory.h"), or by their bare name from a file of the same folder.
# Each layer's headers are reached through an include folder of its own in
# the build tree, holding links to that layer's headers and nothing else, and
# a target gets the include folders of the layers it links.  A file that
# names a header of a layer its target does not link finds no such file and
# does not compile.

# setwick_layer_headers(<target> <folder>): an INTERFACE target whose include
# folder shows the headers directly in <folder> (from the top of the tree)
# under the same path.
function(setwick_layer_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${root})
endfunction()

# The one way around the include folders is a path from the includer's own
# folder ("../ini/model.h", or "ui/panel.h" from platform/).  The build checks
# the layered folders for it before it compiles any of them.
file(GLOB_RECURSE SETWICK_LAYERED_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
  ${PROJECT_SOURCE_DIR}/toolbox/*.h ${PROJECT_SOURCE_DIR}/toolbox/*.cpp
  ${PROJECT_SOURCE_DIR}/ini/*.h ${PROJECT_SOURCE_DIR}/ini/*.hpp ${PROJECT_SOURCE_DIR}/ini/*.cpp
  ${PROJECT_SOURCE_DIR}/Setwick/*.h ${PROJECT_SOURCE_DIR}/Setwick/*.cpp
  ${PROJECT_SOURCE_DIR}/examples/*.c ${PROJECT_SOURCE_DIR}/examples/*.cpp
  ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.c ${PROJECT_SOURCE_DIR}/tools/*.cpp
  ${PROJECT_SOURCE_DIR}/python/*.h ${PROJECT_SOURCE_DIR}/python/*.cpp)
set(SETWICK_LAYERED_LIST ${PROJECT_BINARY_DIR}/layers/sources.txt)
file(WRITE ${SETWICK_LAYERED_LIST} "${SETWICK_LAYERED_SOURCES}")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/layers/checked
  COMMAND ${CMAKE_COMMAND} -DSOURCES=${SETWICK_LAYERED_LIST} -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludePaths.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers/checked
  DEPENDS ${SETWICK_LAYERED_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/CheckIncludePaths.cmake
  COMMENT "Checking include paths against the layering")
add_custom_target(setwick_layering DEPENDS ${PROJECT_BINARY_DIR}/layers/checked)

# setwick_layered(<target>...): the targets build only once the check passed.
function(setwick_layered)
  foreach(target ${ARGN})
    add_dependencies(${target} setwick_layering)
  endforeach()
endfunction()
