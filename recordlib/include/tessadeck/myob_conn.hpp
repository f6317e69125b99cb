#pragma once
// The public connection to the ODBC data source "MYOB" (always this name; DSN and databaseName are
// stored only). ExecDSNSQL returns the row count with the recordset on its first row, or -2 for an
// empty query or no rows; ExecDSNActionSQL runs a statement and returns True (rlRecs untouched).

#include <string>

#include "com/declare.hpp"
#include "dao/recordset.hpp"

#define CLSMYOBCONN_MEMBERS(X)                                                                       \
    X(GET, DSN, std::string, NONE)                                                                   \
    X(LET, DSN, void, NONE, (const std::string&, vData))                                             \
    X(GET, databaseName, std::string, NONE)                                                          \
    X(LET, databaseName, void, NONE, (const std::string&, vData))                                    \
    X(METHOD, ExecDSNSQL, int32_t, NONE, (const std::string&, vsQuery), (com::ComPtr<dao::Recordset>&, roResults)) \
    X(METHOD, ExecDSNActionSQL, bool, NONE, (const std::string&, vsQuery), (vb::Variant&, rlRecs, OPTIONAL)) \
    X(METHOD, RollBackTrans, void, NONE)                                                             \
    X(METHOD, CommitTrans, void, NONE)                                                               \
    X(METHOD, BeginTrans, void, NONE)
COM_INTERFACE(_clsMYOBConn, "{E021AD9D-D436-4709-A40B-49603CD103EC}", CLSMYOBCONN_MEMBERS)
COM_COCLASS(clsMYOBConn, "{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}", com::kClassCreatable, _clsMYOBConn)
