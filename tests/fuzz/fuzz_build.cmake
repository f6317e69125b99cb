# The fuzz targets are built by the test build itself when it is clang's with the sanitizers
# (TESSALINE_SANITIZE, as scripts/test makes build-test): the code under test carries the
# fuzzer's coverage there (cmake/BuildFlags.cmake), so one build serves the tests and the
# fuzzers (scripts/fuzz builds its target fuzz_targets in build-test). Any other build of the
# tests runs every kept input as an ordinary test and builds no fuzzer.
set(TESSALINE_FUZZERS OFF)
if(TESSALINE_BUILD_TESTS AND TESSALINE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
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
  set(TESSALINE_FUZZERS ON)
endif()
