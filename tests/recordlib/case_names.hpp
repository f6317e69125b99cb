#pragma once
// Parameterised suites of the record library name each case by its own `name` member:
//
//   INSTANTIATE_TEST_SUITE_P(Texts, Suite, ::testing::Values(...), recordlibtest::caseName);
//
// and print a case through an operator<< of their own, never as raw object bytes.

#include <string>

namespace recordlibtest {

inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace recordlibtest
