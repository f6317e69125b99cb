#pragma once
// Library-wide variables: one copy per loaded library, shared by every object in it. Written
// only through clsInitClients; nothing in the library locks them (one user-interface thread).

#include <string>

#include "com/unknown.hpp"

namespace tessadeck::Globals {

// Full path of the contacts workspace database. Read by every workspace connection when it is created.
extern std::string gsDatabaseName;
// Stored for callers only.
extern std::string gsDefaultFeatures;
extern std::string gsContactID;
extern std::string gsResultID;

// The shared card deck and the four kind collections: counted references held for callers,
// read by nothing in the library. Released when the library leaves the process.
extern com::ComPtr<com::IDispatch> goLyrCardDeck;
extern com::ComPtr<com::IDispatch> goLyrOtherCards;
extern com::ComPtr<com::IDispatch> goLyrTenantCards;
extern com::ComPtr<com::IDispatch> goLyrTradesCards;
extern com::ComPtr<com::IDispatch> goLyrOwnerCards;

}  // namespace tessadeck::Globals
