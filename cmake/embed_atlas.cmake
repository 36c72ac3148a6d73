# Compiles the baked glyph atlas into the program as its fallback font (font_atlas.h's
# embeddedAtlas). Included by the native build and the browser build alike.
function(crossboard_embed_atlas atlas out_cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${atlas}")
  file(READ "${atlas}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  get_filename_component(name "${atlas}" NAME)
  file(WRITE "${out_cpp}.tmp"
       "// Generated from assets/fonts/${name} by cmake/embed_atlas.cmake.\n"
       "#include \"platform/backend/font_atlas.h\"\n"
       "namespace {\nconst uint8_t kAtlas[] = {\n${bytes}};\n}\n"
       "plat::EmbeddedAtlas plat::embeddedAtlas() { return {kAtlas, sizeof kAtlas}; }\n")
  configure_file("${out_cpp}.tmp" "${out_cpp}" COPYONLY)
endfunction()
