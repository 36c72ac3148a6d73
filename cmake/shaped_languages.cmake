# Compiles tools/shaped_languages.txt (the languages drawn through a shaper, their fonts and
# directions) into the program as plat::shapedLanguages(), so the window, the page and the build
# read one list. Included by the native build and the browser build alike.
function(crossboard_shaped_languages root latin_font out_cpp)
  set(list "${root}/tools/shaped_languages.txt")
  set(names "${root}/assets/lang/languages.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}" "${names}")
  file(STRINGS "${list}" rows REGEX "^[a-z]")
  file(STRINGS "${names}" name_rows ENCODING UTF-8)
  set(entries "")
  foreach(row ${rows})
    separate_arguments(row)
    list(GET row 0 code)
    list(GET row 1 font)
    list(GET row 2 direction)
    set(dir LeftToRight)
    if(direction STREQUAL "rtl")
      set(dir RightToLeft)
    endif()
    crossboard_own_name("${name_rows}" ${code} own)
    string(APPEND entries
           "      {\"${code}\", \"${font}\", plat::BaseDirection::${dir}, \"${own}\"},\n")
  endforeach()
  get_filename_component(latin "${latin_font}" NAME)
  file(WRITE "${out_cpp}.tmp"
       "// Generated from tools/shaped_languages.txt by cmake/shaped_languages.cmake.\n"
       "#include \"platform/backend/shaped_text.h\"\n"
       "namespace {\nconstexpr plat::ShapedLanguage kLanguages[] = {\n${entries}};\n}\n"
       "std::span<const plat::ShapedLanguage> plat::shapedLanguages() { return kLanguages; }\n"
       "std::string_view plat::latinShapingFont() { return \"${latin}\"; }\n")
  configure_file("${out_cpp}.tmp" "${out_cpp}" COPYONLY)
endfunction()

# A language's own name from the rows of assets/lang/languages.txt ("" when it has none).
function(crossboard_own_name rows code out)
  set(own "")
  foreach(row ${rows})
    if(row MATCHES "^${code}\t(.*)$")
      set(own "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${own}" PARENT_SCOPE)
endfunction()
