#pragma once
// The library-wide shared state. Every instance reads and writes the same library-wide
// variables: the workspace path (read by every workspace connection when it is created), the
// default features, the client wizard's contact and result, and counted references to the
// shared card deck and the four kind collections (stored for callers; the library reads none).

#include <string>

#include "com/declare.hpp"

#define TESSADECK_SHARED_TEXT(X, name)                       \
    X(LET, name, void, NONE, (const std::string&, vData))    \
    X(GET, name, std::string, NONE)
#define TESSADECK_SHARED_OBJECT(X, name)                                  \
    X(SET, name, void, NONE, (com::ComPtr<com::IDispatch>&, vData))       \
    X(GET, name, com::ComPtr<com::IDispatch>, NONE)

#define CLSINITCLIENTS_MEMBERS(X)                                  \
    TESSADECK_SHARED_TEXT(X, DefaultFeatures)                      \
    TESSADECK_SHARED_TEXT(X, databaseName)                         \
    TESSADECK_SHARED_TEXT(X, ContactID)                            \
    TESSADECK_SHARED_TEXT(X, resultID)                             \
    TESSADECK_SHARED_OBJECT(X, LyrCardDeck)                        \
    TESSADECK_SHARED_OBJECT(X, LyrOtherCards)                      \
    TESSADECK_SHARED_OBJECT(X, LyrTenantCards)                     \
    TESSADECK_SHARED_OBJECT(X, LyrTradesCards)                     \
    TESSADECK_SHARED_OBJECT(X, LyrOwnerCards)                      \
    X(METHOD, HideClientWizard, void, NONE)                        \
    X(METHOD, CloseClientWizard, void, NONE)                       \
    X(METHOD, EditClientWizard, void, NONE, (std::string, lcontactID))
COM_INTERFACE(_clsInitClients, "{048E3261-7C72-4669-A5C4-A662A7540C20}", CLSINITCLIENTS_MEMBERS)
COM_COCLASS(clsInitClients, "{5015642D-5E98-48E5-8DEF-28A482F334D4}", com::kClassAppObjectPredeclared, _clsInitClients)
