# FriBiDi built with emscripten from Debian's own source package (scripts/fetch-shaping-src.sh):
# the object library fribidi_web, for the page's right-to-left order module and the size bench.
function(crossboard_fribidi_web src)
  # FriBiDi's own configure step writes this one header; the tables (*.tab.i) come generated.
  if(NOT src MATCHES "fribidi-([0-9]+)\\.([0-9]+)\\.([0-9]+)")
    message(FATAL_ERROR "${src}: expected a folder named fribidi-MAJOR.MINOR.MICRO")
  endif()
  set(V "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
  set(M1 ${CMAKE_MATCH_1})
  set(M2 ${CMAKE_MATCH_2})
  set(M3 ${CMAKE_MATCH_3})
  file(READ "${src}/lib/fribidi-config.h.in" config)
  foreach(pair "PACKAGE|fribidi" "PACKAGE_NAME|GNU FriBidi" "PACKAGE_BUGREPORT|"
               "FRIBIDI_VERSION|${V}" "FRIBIDI_MAJOR_VERSION|${M1}" "FRIBIDI_MINOR_VERSION|${M2}"
               "FRIBIDI_MICRO_VERSION|${M3}" "FRIBIDI_INTERFACE_VERSION|4" "SIZEOF_INT|4"
               "FRIBIDI_MSVC_BUILD_PLACEHOLDER|" "configure_input|written by cmake/fribidi_web.cmake")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 key)
    list(LENGTH pair n)
    set(value "")
    if(n GREATER 1)
      list(GET pair 1 value)
    endif()
    string(REPLACE "@${key}@" "${value}" config "${config}")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/fribidi-config/fribidi-config.h" "${config}")
  set(FRIBIDI_PARTS fribidi fribidi-bidi fribidi-bidi-types fribidi-brackets fribidi-run
      fribidi-mirroring fribidi-joining fribidi-joining-types fribidi-arabic fribidi-shape)
  list(TRANSFORM FRIBIDI_PARTS PREPEND "${src}/lib/")
  list(TRANSFORM FRIBIDI_PARTS APPEND ".c")
  add_library(fribidi_web OBJECT ${FRIBIDI_PARTS})
  target_include_directories(fribidi_web PUBLIC "${CMAKE_BINARY_DIR}/fribidi-config" "${src}/lib")
  target_compile_definitions(fribidi_web PRIVATE HAVE_STRINGIZE HAVE_STRING_H HAVE_STDLIB_H
                             HAVE_MEMSET HAVE_MEMMOVE)
  target_compile_options(fribidi_web PRIVATE -Oz -flto -w)
endfunction()
