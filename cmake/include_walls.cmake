# Refuses an #include that climbs out of its folder ("../"): relative to the including file it
# would reach a layer the include path hides. In app/, refuses GameScript's header outside the
# files that wire the game (register_game.cpp, driver/board.cpp): the rest reads the match
# through its view, match/match_view.h. Run as a script:
#   cmake -DROOT=<repository> -DFOLDER=<layer folder> [-DFILES=<file;...>] -P include_walls.cmake
# FILES, when given, is checked in place of the folder's own files.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
if(NOT FILES)
  file(GLOB_RECURSE FILES "${ROOT}/${FOLDER}/*.cpp" "${ROOT}/${FOLDER}/*.h")
endif()
# Appends to `refused` each line of FILES (but those in `exempt`) that matches `pattern`.
function(find_includes pattern exempt)
  foreach(f ${FILES})
    if(f IN_LIST exempt)
      continue()
    endif()
    file(STRINGS "${f}" lines REGEX "${pattern}")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      file(RELATIVE_PATH shown "${ROOT}" "${f}")
      string(APPEND refused "\n  ${shown}: ${line}")
    endforeach()
  endforeach()
  set(refused "${refused}" PARENT_SCOPE)
endfunction()

set(refused "")
find_includes("^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\." "")
if(refused)
  message(FATAL_ERROR "an include climbs out of its folder with \"..\"; name the header from its "
                      "layer's folder (\"match/game_script.h\"), and only a layer below:${refused}")
endif()

if(FOLDER STREQUAL "app")
  find_includes("^[ \t]*#[ \t]*include[ \t]*[\"<]match/game_script\\.h[\">]"
                "${ROOT}/app/register_game.cpp;${ROOT}/app/driver/board.cpp")
  if(refused)
    message(FATAL_ERROR "app/ reads the match through its view (match/match_view.h); only the "
                        "wiring (app/register_game.cpp, app/driver/board.cpp) includes "
                        "GameScript's header:${refused}")
  endif()
endif()
