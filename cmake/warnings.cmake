# Warnings always; errors only where we choose (our presets and CI), so that a packager's build
# with another compiler or other flags is not stopped by a warning that compiler has added.
option(KORBOT_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic)
if(KORBOT_WERROR)
  add_compile_options(-Werror)
endif()
# g++ 12 at -O2 and above reports std::string concatenation as overlapping copies
# (GCC bug 105329), a false positive.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
