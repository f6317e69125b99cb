#pragma once
// The values a translation lifts out of statement text, written short for tables of statements.

#include <cstdint>
#include <string>
#include <utility>

#include "jet_sql.hpp"

namespace daotest {

inline dao::jet::Literal T(std::string text) { return dao::jet::Literal{true, 0, std::move(text)}; }
inline dao::jet::Literal I(int64_t value) { return dao::jet::Literal{false, value, {}}; }

}  // namespace daotest
