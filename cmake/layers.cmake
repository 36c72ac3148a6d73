# The layers: one library per folder, for the native build and the browser build alike.
# platform <- tokens <- frontend <- match <- presentation <- app. Each library links only the one
# below it, and its include path is a folder holding a link to its own folder alone; so a file
# sees its own layer and those it links, and an include that runs back up fails to build. An
# include that climbs out with "../" would find any folder beside its own: the walls check
# (cmake/include_walls.cmake) refuses it before the layer builds.
#
# CROSSBOARD_ROOT is the repository; CROSSBOARD_WARNINGS the compile options of every layer;
# CROSSBOARD_LAYER_KIND the kind of library (STATIC unless set).
function(crossboard_layer target folder)
  set(view "${CMAKE_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${view}")
  file(CREATE_LINK "${CROSSBOARD_ROOT}/${folder}" "${view}/${folder}" SYMBOLIC)
  if(NOT CROSSBOARD_LAYER_KIND)
    set(CROSSBOARD_LAYER_KIND STATIC)
  endif()
  add_library(${target} ${CROSSBOARD_LAYER_KIND} ${ARGN})
  target_include_directories(${target} PUBLIC "${view}")
  target_compile_options(${target} PRIVATE ${CROSSBOARD_WARNINGS})

  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CROSSBOARD_ROOT}/${folder}/*.cpp"
       "${CROSSBOARD_ROOT}/${folder}/*.h")
  set(stamp "${CMAKE_BINARY_DIR}/layers/${target}.walls")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DROOT=${CROSSBOARD_ROOT}
            -P "${CROSSBOARD_ROOT}/cmake/include_walls.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${files} "${CROSSBOARD_ROOT}/cmake/include_walls.cmake"
    COMMENT "Include walls of ${folder}/" VERBATIM)
  add_custom_target(${target}_walls DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_walls)
endfunction()
