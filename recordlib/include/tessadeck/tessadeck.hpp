#pragma once
// Everything a caller of the record library needs: its type library identity and the
// interfaces and class identities of its public classes. Include this; never link the library.

#include "com/guid.hpp"
#include "tessadeck/ao_clients.hpp"
#include "tessadeck/init_clients.hpp"
#include "tessadeck/myob_conn.hpp"
#include "tessadeck/myob_tables.hpp"
#include "tessadeck/workspace_tags.hpp"
#include "tessadeck/workspace_views.hpp"
#include "tessadeck/workspace_cards.hpp"
#include "tessadeck/workspace_kinds.hpp"
#include "tessadeck/workspace_managers.hpp"

namespace tessadeck {

inline constexpr const char* kLibraryName = "Tessadeck";
inline constexpr com::GUID kLibraryId = com::guid("{058113AE-21E8-413D-861A-C2C31646E2BD}");
inline constexpr uint16_t kLibraryMajor = 1;
inline constexpr uint16_t kLibraryMinor = 0;
inline constexpr uint32_t kLibraryLocale = 0x409;

}  // namespace tessadeck
