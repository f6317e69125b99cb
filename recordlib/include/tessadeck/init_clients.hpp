#pragma once
// The library-wide shared state. Every instance reads and writes the same library-wide
// variables. Members are appended to this list as the shared state grows.

#include <string>

#include "com/declare.hpp"

#define CLSINITCLIENTS_MEMBERS(X)                                  \
    X(LET, databaseName, void, NONE, (const std::string&, vData))  \
    X(GET, databaseName, std::string, NONE)
COM_INTERFACE(_clsInitClients, "{048E3261-7C72-4669-A5C4-A662A7540C20}", CLSINITCLIENTS_MEMBERS)
COM_COCLASS(clsInitClients, "{5015642D-5E98-48E5-8DEF-28A482F334D4}", com::kClassAppObjectPredeclared, _clsInitClients)
