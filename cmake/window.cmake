# The window back end: GLFW window and input, OpenGL ES 2 renderer, OpenAL audio.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# Named one by one: platform/backend/ also holds the headless and the browser back ends, and the
# font atlas and the shape batch are the engine layer's (they need no GL).
set(WINDOW_SOURCES audio_openal frame_clock input openal_loader png_write renderer_gles2 window_glfw)
list(TRANSFORM WINDOW_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/platform/backend/)
list(TRANSFORM WINDOW_SOURCES APPEND .cpp)
include(${CMAKE_CURRENT_LIST_DIR}/embed_atlas.cmake)
crossboard_embed_atlas(${CMAKE_SOURCE_DIR}/assets/fonts/base.atlas
                       ${CMAKE_BINARY_DIR}/embedded_atlas.cpp)
add_library(crossboard_window STATIC ${WINDOW_SOURCES} ${CMAKE_BINARY_DIR}/embedded_atlas.cpp)
# OpenAL's headers only: openal_loader.cpp opens the library when a device is first asked for.
target_link_libraries(crossboard_window PUBLIC crossboard_platform PkgConfig::GLFW3
                      PkgConfig::GLESV2 ${CMAKE_DL_LIBS})
target_include_directories(crossboard_window SYSTEM PRIVATE ${OPENAL_INCLUDE_DIRS})
target_compile_options(crossboard_window PRIVATE ${CROSSBOARD_WARNINGS})

