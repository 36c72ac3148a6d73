# Bakes every atlas afresh and fails unless the committed ones are the same, byte for byte, and
# no other is committed.
include(${CMAKE_CURRENT_LIST_DIR}/bake_fonts.cmake)
file(GLOB fresh RELATIVE "${OUT_DIR}" "${OUT_DIR}/*.atlas" "${OUT_DIR}/*.words"
     "${OUT_DIR}/*.ttf")
file(GLOB committed RELATIVE "${ATLAS_DIR}" "${ATLAS_DIR}/*.atlas" "${ATLAS_DIR}/*.words"
     "${ATLAS_DIR}/*.ttf")
list(SORT fresh)
list(SORT committed)
if(NOT fresh STREQUAL committed)
  message(FATAL_ERROR "assets/fonts holds ${committed} where the catalogues make ${fresh}: "
                      "cmake --build build/release --target font_atlas")
endif()
foreach(f ${fresh})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${f} ${ATLAS_DIR}/${f}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${ATLAS_DIR}/${f} is out of date: "
                        "cmake --build build/release --target font_atlas")
  endif()
endforeach()
