# The fuzzing build: TESSALINE_FUZZ=ON (clang only) builds the libFuzzer targets of tests/fuzz
# with AddressSanitizer and UBSan, every library they use instrumented for coverage
# (cmake/BuildFlags.cmake), and no GoogleTest suite. It lives in a build folder of its own
# (scripts/fuzz makes build-fuzz and builds only the target fuzz_targets), so the GCC test
# build is not touched. The normal test build adds tests/fuzz through tests/ and runs every
# kept input there as an ordinary test.
option(TESSALINE_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(TESSALINE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSALINE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # libFuzzer's runtime comes in its own package.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }]]
    TESSALINE_CLANG_LINKS_LIBFUZZER)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT TESSALINE_CLANG_LINKS_LIBFUZZER)
    message(FATAL_ERROR "clang cannot link a libFuzzer target: install the Debian package libclang-rt-dev "
                        "(scripts/install-deps installs everything the build needs).")
  endif()
  set(TESSALINE_BUILD_TESTS OFF)
  # Without a build type: optimised enough to fuzz fast, with line tables for the reports, and
  # with assertions on.
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -O1 -gline-tables-only")
    set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} -O1 -gline-tables-only")
  endif()
endif()
