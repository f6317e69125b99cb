/*
 * Declares the late-bound interface of a test server and the class that exposes it, both from the
 * single member list ECHO_MEMBERS handed to COM_INTERFACE. Each X entry gives a member kind (GET,
 * LET, SET or METHOD), its name, its result type, a flag such as DEFAULT or NEWENUM, and its
 * parameters as type and name pairs.
 */
#pragma once
// The interface of the small server the component-runtime tests build; the tests include
// only this, never the server.

#include <string>

#include "com/declare.hpp"

// Twice and Touch take their argument by reference, so the server can change what the caller
// passed.
#define ECHO_MEMBERS(X)                                                               \
    X(GET, Name, std::string, NONE)                                                   \
    X(LET, Name, void, NONE, (const std::string&, vsName))                            \
    X(METHOD, Sum, int32_t, NONE, (int32_t, vlA), (int32_t, vlB))                     \
    X(METHOD, Fail, bool, NONE, (int32_t, vlNumber))                                  \
    X(METHOD, Twice, void, NONE, (std::string&, rsText))                              \
    X(METHOD, Touch, bool, NONE, (vb::Variant&, rvOptional))                          \
    X(GET, Item, vb::Variant, DEFAULT, (int32_t, vlIndex))                            \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                          \
    X(METHOD, Clone, com::ComPtr<_clsEcho>, NONE)                                     \
    X(GET, Partner, com::ComPtr<_clsEcho>, NONE)                                      \
    X(SET, Partner, void, NONE, (const com::ComPtr<_clsEcho>&, roPartner))

// Declared ahead because Clone and Partner name com::ComPtr<_clsEcho> inside the list expanded
// just below.
struct _clsEcho;
COM_INTERFACE(_clsEcho, "{6A0B2C4E-1111-4E0B-9C3A-0123456789AB}", ECHO_MEMBERS)
COM_COCLASS(clsEcho, "{6A0B2C4E-2222-4E0B-9C3A-0123456789AB}", com::kClassAppObjectPredeclared, _clsEcho)
