# Bakes the font afresh and fails unless the committed atlas is the same, byte for byte.
execute_process(COMMAND ${BAKE} ${FONT} ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bake_font failed on ${FONT}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${ATLAS} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${ATLAS} is out of date: cmake --build build/release --target font_atlas")
endif()
