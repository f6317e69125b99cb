# The fuzzing build: TESSALINE_FUZZ=ON (clang only) builds the libFuzzer targets of tests/fuzz
# with AddressSanitizer and UBSan, every library they use instrumented for coverage, and
# neither the Qt program nor the GoogleTest suites. It lives in a build folder of its own
# (scripts/fuzz makes build-fuzz), so the GCC test build is not touched. The normal test build
# adds tests/fuzz through tests/ and runs every kept input there as an ordinary test.
option(TESSALINE_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(TESSALINE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSALINE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  set(TESSALINE_BUILD_GUI OFF)
  set(TESSALINE_BUILD_TESTS OFF)
  # The GCC build is the one that holds warnings as errors; clang warns about other things, and
  # a clang-only warning in code under fuzz must not stop it from being fuzzed.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -Wno-error)
  add_link_options(-fsanitize=address,undefined)
  # Without a build type: optimised enough to fuzz fast, with line tables for the reports, and
  # with assertions on.
  if(NOT CMAKE_BUILD_TYPE)
    add_compile_options(-O1 -gline-tables-only)
  endif()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/tests/fuzz)
endif()
