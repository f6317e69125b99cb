# The options every target of this project is compiled and linked with, as interface targets
# that every target links (link_libraries below, so a target added later cannot miss them):
# tessaline_warnings (warnings, errors in the test build), tessaline_sanitizers
# (AddressSanitizer and UBSan with TESSALINE_SANITIZE; with the fuzzer's coverage where the fuzz
# targets are built) and tessaline_linker (lld, and calls bound inside each library). Outside libraries
# come installed and are never built with them.

add_library(tessaline_warnings INTERFACE)
target_compile_options(tessaline_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# The test build (clang) holds warnings as errors, so CI stops on one; the other builds (the
# program's and GCC's) show them without failing: a newcomer's first build or a
# fuzzing run is not stopped by what another compiler's version warns about.
if(TESSALINE_SANITIZE)
  target_compile_options(tessaline_warnings INTERFACE -Werror)
endif()
# Clang's -Wmissing-braces asks for the inner braces of every row of the nested tables that hold
# the record types and their columns, which their one-row-a-line layout leaves out on purpose.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(tessaline_warnings INTERFACE -Wno-missing-braces)
endif()
# GCC 12 reports std::string copies in optimised builds as overlapping memcpy (a false
# positive of -Wrestrict, GCC bug 105329), which would show in every optimised build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tessaline_warnings INTERFACE -Wno-restrict)
endif()

# A target marked TESSALINE_WITHOUT_SANITIZERS gets none of this (the program every test process
# starts through, tests/support/own_folders; the library preloaded into the installed program,
# tests/install).
add_library(tessaline_sanitizers INTERFACE)
set(tessaline_if_sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_WITHOUT_SANITIZERS>>>")
if(TESSALINE_SANITIZE)
  # The tests' own code (every target of tests/, which marks them TESSALINE_TEST_CODE) is compiled
  # with AddressSanitizer alone: UBSan's checks of the test files cost a third of the processor
  # time of their compiling, which is most of the test build, and the code under test keeps them
  # in its own libraries. Every binary links both runtimes, which those libraries need.
  set(tessaline_and_ubsan "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_TEST_CODE>>>:,undefined>")
  target_compile_options(tessaline_sanitizers INTERFACE
    "$<${tessaline_if_sanitized}:-fsanitize=address${tessaline_and_ubsan};-fno-omit-frame-pointer;-fno-sanitize-recover=undefined>")
  target_link_options(tessaline_sanitizers INTERFACE "$<${tessaline_if_sanitized}:-fsanitize=address,undefined>")
  # The code under test is optimised a little (-O1; the tests' own code is not, which keeps their
  # build cheap): its tests then take a fifth less processor time, for at most 5% more of the
  # build's. A target marked TESSALINE_NOT_OPTIMISED is not (recordlib/CMakeLists.txt says why).
  # Its reports keep their lines.
  target_compile_options(tessaline_sanitizers INTERFACE
    "$<$<AND:${tessaline_if_sanitized},$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_TEST_CODE>>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_NOT_OPTIMISED>>>>:-O1>")
endif()
if(TESSALINE_FUZZERS)
  # The code under test (not the tests' own) counts its edges and comparisons for libFuzzer, which
  # the fuzz targets link (tests/fuzz); in a test process nothing reads the counts.
  target_compile_options(tessaline_sanitizers INTERFACE
    "$<$<AND:${tessaline_if_sanitized},$<NOT:$<BOOL:$<TARGET_PROPERTY:TESSALINE_TEST_CODE>>>>:-fsanitize=fuzzer-no-link>")
endif()

# Every binary is linked by lld (cmake/Dependencies.cmake requires it): the sanitizer build's
# test programs carry tens of megabytes of debug information each, which lld links in about a
# third of the processor time GNU ld takes.
add_library(tessaline_linker INTERFACE)
target_link_options(tessaline_linker INTERFACE -fuse-ld=lld)
# A call inside one of our shared libraries goes straight to that library's own function: no
# function of ours is meant to be replaced by a same-named one from another library, and the
# indirect calls that would allow it cost about 1% of a transfer's instructions.
target_compile_options(tessaline_linker INTERFACE -fno-semantic-interposition)
target_link_options(tessaline_linker INTERFACE -Wl,-Bsymbolic-functions)

link_libraries(tessaline_warnings tessaline_sanitizers tessaline_linker)
