# cmake -DSOURCES=<file listing sources> -P CheckIncludePaths.cmake
#
# Fails when a source includes, by a path with a folder in it, a file that
# exists relative to the source's own folder: such a path reaches past the
# include folders that hold each target to its layers (Layers.cmake).
# Headers of the same folder are included by their bare name, all others by
# their path from the top of the tree.
file(READ ${SOURCES} sources)
set(crossings "")
foreach(source ${sources})
  get_filename_component(folder ${source} DIRECTORY)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
    if(EXISTS ${folder}/${path})
      string(APPEND crossings "\n  ${source}: #include \"${path}\"")
    endif()
  endforeach()
endforeach()
if(crossings)
  message(FATAL_ERROR "Include paths from the includer's own folder pass by the layering; "
                      "name a header of another folder by its path from the top of the tree:${crossings}")
endif()
