# Bakes every glyph atlas into OUT_DIR: base.atlas (what English and the catalogues' sources use)
# and LANG.atlas for each language whose translations need more (tools/font_chars.py), removing
# atlases of languages that need none. A shaped language (shaped_languages.txt) gets its atlas
# baked by glyph id from the glyphs its texts shape to (tools/shape_text), the table of its
# shaped words the page draws from (LANG.words), and its font subset to what those texts use,
# glyph ids kept, for the window's shaping. Run with -DBAKE= -DSHAPE= -DPYTHON= -DFONTTOOLS=
# -DPO_DIR= -DOUT_DIR= -DWORK_DIR= -DLATIN_FONT= -DCJK_FONT= -DCJK_FACE=.
foreach(v BAKE SHAPE PYTHON FONTTOOLS PO_DIR OUT_DIR WORK_DIR LATIN_FONT CJK_FONT CJK_FACE)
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

get_filename_component(NOTO_DIR "${LATIN_FONT}" DIRECTORY)
get_filename_component(LATIN_NAME "${LATIN_FONT}" NAME)
file(GLOB old_shaped "${OUT_DIR}/*.words" "${OUT_DIR}/*.ttf")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/shaped_languages.txt shaped REGEX "^[a-z]")
set(latin_needed OFF)
foreach(row ${shaped})
  separate_arguments(row)
  list(GET row 0 lang)
  list(GET row 1 font)
  list(GET row 2 direction)
  list(GET row 3 blocks)
  if(NOT EXISTS "${WORK_DIR}/${lang}.texts")
    continue()
  endif()
  set(rtl_flag "")
  if(direction STREQUAL "rtl")
    set(rtl_flag --rtl)
  endif()
  list(REMOVE_ITEM old "${OUT_DIR}/${lang}.atlas")
  list(REMOVE_ITEM old_shaped "${OUT_DIR}/${lang}.words" "${OUT_DIR}/${font}")
  execute_process(COMMAND ${SHAPE} --lang ${lang} ${rtl_flag} --font ${NOTO_DIR}/${font}
                          --font ${LATIN_FONT} --lines ${WORK_DIR}/${lang}.texts
                          --glyph-ids ${WORK_DIR}/${lang}.ids --words ${OUT_DIR}/${lang}.words
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "shape_text failed on ${PO_DIR}/${lang}.po")
  endif()
  bake(${OUT_DIR}/${lang}.atlas --glyph-ids ${WORK_DIR}/${lang}.ids ${NOTO_DIR}/${font})
  # The window shapes with the font itself: its script and what the texts use (and what its
  # rules reach from them), its glyph ids those of the atlas.
  execute_process(COMMAND ${FONTTOOLS} -m fontTools.subset ${NOTO_DIR}/${font}
                          --text-file=${WORK_DIR}/${lang}.texts
                          --unicodes=${blocks},U+0020-007E,U+00A0,U+200C-200F,U+25CC --retain-gids
                          --layout-features=* --no-hinting --name-IDs=0,1,2,3,4,5,6
                          --drop-tables+=DSIG --output-file=${OUT_DIR}/${font}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fontTools could not subset ${NOTO_DIR}/${font}")
  endif()
  file(READ ${WORK_DIR}/${lang}.texts texts)
  string(APPEND latin_texts "${texts}")
  set(latin_needed ON)
endforeach()
# The shaped languages' own names, each shaped whole into one glyph at kNameGlyphBase plus its
# row (shaped_text.h), which every language's list of languages draws them with.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/shaped_languages.cmake)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../assets/lang/languages.txt name_rows ENCODING UTF-8)
set(composes "")
set(row_index 0)
foreach(row ${shaped})
  separate_arguments(row)
  list(GET row 0 lang)
  list(GET row 1 font)
  list(GET row 2 direction)
  set(rtl_flag "")
  if(direction STREQUAL "rtl")
    set(rtl_flag --rtl)
  endif()
  crossboard_own_name("${name_rows}" ${lang} own)
  if(own STREQUAL "")
    message(FATAL_ERROR "assets/lang/languages.txt names no ${lang} (tools/shaped_languages.txt)")
  endif()
  file(WRITE ${WORK_DIR}/${lang}.name "${own}\n")
  execute_process(COMMAND ${SHAPE} --lang ${lang} ${rtl_flag} --font ${NOTO_DIR}/${font}
                          --lines ${WORK_DIR}/${lang}.name --glyph-ids ${WORK_DIR}/${lang}.name.ids
                          --layout ${WORK_DIR}/${lang}.layout
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "shape_text failed on the name of ${lang}")
  endif()
  math(EXPR key "983040 + ${row_index}")
  list(APPEND composes --compose ${key} ${NOTO_DIR}/${font} ${WORK_DIR}/${lang}.layout)
  math(EXPR row_index "${row_index} + 1")
endforeach()
if(composes)
  list(REMOVE_ITEM old "${OUT_DIR}/names.atlas")
  bake(${OUT_DIR}/names.atlas --height 28 --step 6 --no-kerning ${composes} ${LATIN_FONT})
endif()

# The Latin letters inside their lines ("Crossboard", digits) are shaped with Noto Sans too.
if(latin_needed)
  list(REMOVE_ITEM old_shaped "${OUT_DIR}/${LATIN_NAME}")
  file(WRITE ${WORK_DIR}/latin.texts "${latin_texts}")
  execute_process(COMMAND ${FONTTOOLS} -m fontTools.subset ${LATIN_FONT}
                          --text-file=${WORK_DIR}/latin.texts --retain-gids
                          --layout-features=* --no-hinting --name-IDs=0,1,2,3,4,5,6
                          --drop-tables+=DSIG --output-file=${OUT_DIR}/${LATIN_NAME}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fontTools could not subset ${LATIN_FONT}")
  endif()
endif()
if(old)
  file(REMOVE ${old})
endif()
if(old_shaped)
  file(REMOVE ${old_shaped})
endif()
