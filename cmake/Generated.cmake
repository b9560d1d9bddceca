# Data a tool of ours writes at build time (sounds, icons, flags, navigation meshes): the tool
# runs when it or its inputs change, leaves a stamp file, and `target` stands for its output.
#   dino_generated(<target> TOOL <exe> STAMP <file> COMMENT <text> [ARGS ...] [DEPENDS ...])
function(dino_generated target)
  cmake_parse_arguments(ARG "" "TOOL;STAMP;COMMENT" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${ARG_STAMP}
    COMMAND ${ARG_TOOL} ${ARG_ARGS}
    COMMAND ${CMAKE_COMMAND} -E touch ${ARG_STAMP}
    DEPENDS ${ARG_TOOL} ${ARG_DEPENDS}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_STAMP})
endfunction()
