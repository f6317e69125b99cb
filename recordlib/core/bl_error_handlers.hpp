#pragma once
// The library's shared helpers: RaiseError, through which every trap passes an error on
// (vb::trapped appends the member's label first), and ReplaceAll, the SQL quoting helper.

#include "tessadeck/replace_all.hpp"
#include "vb/error.hpp"

namespace tessadeck::BL_ErrorHandlers {

using vb::RaiseError;
using tessadeck::ReplaceAll;

}  // namespace tessadeck::BL_ErrorHandlers
