# Bakes every glyph atlas into OUT_DIR: base.atlas (what English and the catalogues' sources use)
# and LANG.atlas for each language whose translations need more (tools/font_chars.py), removing
# atlases of languages that need none. Run with -DBAKE= -DPYTHON= -DPO_DIR= -DOUT_DIR=
# -DWORK_DIR= -DLATIN_FONT= -DCJK_FONT= -DCJK_FACE=.
foreach(v BAKE PYTHON PO_DIR OUT_DIR WORK_DIR LATIN_FONT CJK_FONT CJK_FACE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "bake_fonts.cmake needs -D${v}=")
  endif()
endforeach()
foreach(font ${LATIN_FONT} ${CJK_FONT})
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "${font} is missing: bash scripts/install-deps.sh window "
                        "(fonts-noto-core, fonts-noto-cjk)")
  endif()
endforeach()
get_filename_component(OUT_DIR "${OUT_DIR}" ABSOLUTE)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/font_chars.py ${PO_DIR} ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE langs)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "font_chars.py failed on ${PO_DIR}")
endif()
string(STRIP "${langs}" langs)
string(REPLACE "\n" ";" langs "${langs}")
list(FILTER langs EXCLUDE REGEX "^$")
file(MAKE_DIRECTORY "${OUT_DIR}")

function(bake out)
  execute_process(COMMAND ${BAKE} ${ARGN} ${out} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bake_font failed on ${out}")
  endif()
endfunction()

# Latin and Cyrillic at 28 pixels (what of the languages' own names Noto Sans lacks, such as 中文,
# from the CJK font); Chinese smaller, so that its glyphs stay light to fetch.
bake(${OUT_DIR}/base.atlas --height 28 --step 6 --chars ${WORK_DIR}/base.txt --fallback ${CJK_FONT}
     --fallback-face ${CJK_FACE} ${LATIN_FONT})
file(GLOB old "${OUT_DIR}/*.atlas")
list(REMOVE_ITEM old "${OUT_DIR}/base.atlas")
foreach(lang ${langs})
  list(REMOVE_ITEM old "${OUT_DIR}/${lang}.atlas")
  if(lang MATCHES "^zh")
    bake(${OUT_DIR}/${lang}.atlas --chars ${WORK_DIR}/${lang}.txt --except ${OUT_DIR}/base.atlas
         --face ${CJK_FACE} --height 20 --padding 1 --step 16 --width 512 --no-kerning ${CJK_FONT})
  else()
    bake(${OUT_DIR}/${lang}.atlas --height 28 --step 6 --chars ${WORK_DIR}/${lang}.txt
         --except ${OUT_DIR}/base.atlas ${LATIN_FONT})
  endif()
endforeach()
if(old)
  file(REMOVE ${old})
endif()
