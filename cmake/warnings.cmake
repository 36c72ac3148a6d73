# The warnings of every layer, for the native build and the browser build alike: the one list.
# CROSSBOARD_WERROR turns them into errors (the CI presets and scripts set it; the package's
# build does not, so that a newer compiler's new warning does not stop it).
option(CROSSBOARD_WERROR "Treat warnings as errors" OFF)
set(CROSSBOARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 reports false -Wrestrict overlaps in std::string concatenation inlined at -O3 (in a
  # dozen files, each an ordinary a + b); later compilers do not.
  list(APPEND CROSSBOARD_WARNINGS -Wno-restrict)
endif()
if(CROSSBOARD_WERROR)
  list(APPEND CROSSBOARD_WARNINGS -Werror)
endif()
