/*
 * Storage for the library-wide settings and deck references; each text starts empty and each
 * reference starts null until a caller sets it.
 */
#include "globals.hpp"

namespace tessadeck::Globals {

std::string gsDatabaseName;
std::string gsDefaultFeatures;
std::string gsContactID;
std::string gsResultID;

com::ComPtr<com::IDispatch> goLyrCardDeck;
com::ComPtr<com::IDispatch> goLyrOtherCards;
com::ComPtr<com::IDispatch> goLyrTenantCards;
com::ComPtr<com::IDispatch> goLyrTradesCards;
com::ComPtr<com::IDispatch> goLyrOwnerCards;

}  // namespace tessadeck::Globals
