# Refuses an #include that climbs out of its folder ("../"): relative to the including file it
# would reach a layer the include path hides. Run as a script:
#   cmake -DROOT=<repository> -DFOLDER=<layer folder> [-DFILES=<file;...>] -P include_walls.cmake
# FILES, when given, is checked in place of the folder's own files.
if(NOT FILES)
  file(GLOB_RECURSE FILES "${ROOT}/${FOLDER}/*.cpp" "${ROOT}/${FOLDER}/*.h")
endif()
set(refused "")
foreach(f ${FILES})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    file(RELATIVE_PATH shown "${ROOT}" "${f}")
    string(APPEND refused "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "an include climbs out of its folder with \"..\"; name the header from its "
                      "layer's folder (\"match/game_script.h\"), and only a layer below:${refused}")
endif()
