# Manual pages are written in Markdown (pandoc's man-page conventions: a
# title block of "% NAME(section)", then headings) and turned into roff at
# build time.  Without pandoc the pages are skipped with a notice: a user's
# build of the library must not depend on a documentation tool.
find_program(SETWICK_PANDOC pandoc)
if(NOT SETWICK_PANDOC)
  message(STATUS "pandoc not found: manual pages are not built")
endif()

# setwick_add_man_page(<markdown source> <section>): builds <name>.<section>
# from the source (named <name>.<section>.md) and installs it into the
# manual's section folder.
function(setwick_add_man_page source section)
  if(NOT SETWICK_PANDOC)
    return()
  endif()
  get_filename_component(file ${source} NAME)
  string(REGEX REPLACE "\\.md$" "" page ${file})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${page})
  add_custom_command(OUTPUT ${output}
    COMMAND ${SETWICK_PANDOC} --standalone --from markdown --to man ${source} --output ${output}
    DEPENDS ${source}
    COMMENT "Manual page ${page}")
  add_custom_target(man-${page} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
