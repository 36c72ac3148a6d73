# Compiles the baked glyph atlas into the program as its built-in font (font_atlas.h's
# embeddedAtlas), with the names of the languages that have an atlas of their own beside it
# (LANG.atlas, fetched or read only when that language is chosen). Included by the native build
# and the browser build alike.
function(crossboard_embed_atlas atlas out_cpp)
  get_filename_component(dir "${atlas}" DIRECTORY)
  get_filename_component(name "${atlas}" NAME)
  file(GLOB others RELATIVE "${dir}" CONFIGURE_DEPENDS "${dir}/*.atlas")
  list(REMOVE_ITEM others "${name}" names.atlas) # names.atlas: shaped_text.h's kNamesAtlas
  list(SORT others)
  set(languages "")
  foreach(f ${others})
    string(REGEX REPLACE "\\.atlas$" "" lang "${f}")
    string(APPEND languages "\"${lang}\", ")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${atlas}")
  file(READ "${atlas}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  file(WRITE "${out_cpp}.tmp"
       "// Generated from assets/fonts/${name} by cmake/embed_atlas.cmake.\n"
       "#include \"platform/backend/font_atlas.h\"\n"
       "namespace {\nconst uint8_t kAtlas[] = {\n${bytes}};\n}\n"
       "plat::EmbeddedAtlas plat::embeddedAtlas() { return {kAtlas, sizeof kAtlas}; }\n"
       "const std::vector<std::string>& plat::atlasLanguages() {\n"
       "  static const std::vector<std::string> kLanguages{${languages}};\n"
       "  return kLanguages;\n}\n"
       "std::string plat::atlasFileFor(const std::string& language) {\n"
       "  for (const std::string& l : atlasLanguages())\n"
       "    if (l == language) return \"fonts/\" + language + \".atlas\";\n"
       "  return {};\n}\n")
  configure_file("${out_cpp}.tmp" "${out_cpp}" COPYONLY)
endfunction()
