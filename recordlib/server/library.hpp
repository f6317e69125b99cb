#pragma once
// The library's type library: every public class with its identity and implementation.

#include "com/server.hpp"

namespace tessadeck {

const com::TypeLibrary& typeLibrary();

}  // namespace tessadeck
