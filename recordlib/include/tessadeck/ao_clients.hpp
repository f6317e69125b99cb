#pragma once
// The Accountants Office client table "clients": the record class clsAOClients (one row, 108
// columns) and the collection class clsAOClientsColl (the rows of one query, keyed by client
// code). Callers include this without linking the library.
//
// Column list: C(X, property, kind[, label]). The column is the property's name in lower
// case. Kinds (what the property's let checks; errors carry the source "Clients.<property>"):
//   Text       Null is stored as the empty text; anything else unchanged.
//   Numeric    Null is stored as the empty text; the empty text and Empty are stored; any
//              other value must pass the numeric test (13 "Type Mismatch").
//   Integer    Null is stored as the empty text; then the numeric test (13; the empty text
//              fails it) and the range -32767..32768 (6 "Overflow").
//   Unchecked  anything, Null included, is stored unchanged.
// The let and get of a property append its label, by default " (Clients.<property>)".
//
// clsAOClients: Update writes the columns changed since loading (a blank non-text value as
// NULL) to the row of the loaded ClientID; Add inserts the non-blank columns as a new row.
// Non-text values go in as numbers or ODBC date escapes, non-numeric texts as quoted texts;
// anything else is refused with 13 before sending. Either returns False, sending nothing, when
// there is nothing to write. Errors carry " (Clients.Update)" / " (Clients_s.Insert)".
//
// clsAOClientsColl: Refresh reads "SELECT  * FROM clients " plus "WHERE <RefreshFilter>" and
// " ORDER BY <SortOrder>" when set (both raw SQL for trusted callers). While RefreshFilter is
// empty, Refresh first builds it from the search lists: entry i of SearchBy
// ("CLIENTS.<column>"), Operator (SQL comparison text, trusted) and SearchFor (data: a text
// column's value is quoted, a non-text column's must be a number or a date, else 13). Item
// takes a 1-based position only; Add holds a new, empty record (under sKey when given) and
// writes nothing.

#include "tessadeck/keyed_collection.hpp"
#include "tessadeck/table_members.hpp"

#define AOCLIENTS_COLUMNS(C, X)                          \
    C(X, Clientcode, Text)                               \
    C(X, ClientID, Text, " (Clients.Clientid)")          \
    C(X, Manager, Text)                                  \
    C(X, Tel_mob, Text)                                  \
    C(X, Ird_no, Text)                                   \
    C(X, Partnercd, Text)                                \
    C(X, Surname, Text)                                  \
    C(X, FirstName, Text, " (Clients.Firstname)")        \
    C(X, Initials, Text)                                 \
    C(X, Title, Text)                                    \
    C(X, Salutation, Text)                               \
    C(X, Position, Text)                                 \
    C(X, Addressee, Text)                                \
    C(X, Tradename, Text)                                \
    C(X, Addr_1, Text)                                   \
    C(X, Addr_2, Text)                                   \
    C(X, Addr_3, Text)                                   \
    C(X, Postcode, Text)                                 \
    C(X, Tel_bus, Text)                                  \
    C(X, Tel_home, Text)                                 \
    C(X, Tel_fax, Text)                                  \
    C(X, Occup, Text)                                    \
    C(X, Ird_place, Text)                                \
    C(X, Irdrgoff, Text)                                 \
    C(X, Balmonth, Integer)                              \
    C(X, R_addr_1, Text)                                 \
    C(X, R_addr_2, Text)                                 \
    C(X, R_addr_3, Text)                                 \
    C(X, Busstruct, Text)                                \
    C(X, Billclient, Text)                               \
    C(X, Billlinked, Text)                               \
    C(X, Startdate, Unchecked)                           \
    C(X, Current, Numeric)                               \
    C(X, Tax_client, Numeric)                            \
    C(X, Nonresidnt, Numeric)                            \
    C(X, Writedate, Unchecked)                           \
    C(X, Writetime, Text)                                \
    C(X, Writeoffc, Text)                                \
    C(X, Recordid, Text)                                 \
    C(X, Quest, Numeric)                                 \
    C(X, Newslett, Numeric)                              \
    C(X, Crating, Text)                                  \
    C(X, Invest, Numeric)                                \
    C(X, Income, Text)                                   \
    C(X, Rent, Numeric)                                  \
    C(X, Wills, Numeric)                                 \
    C(X, Refersou, Text)                                 \
    C(X, Referby, Text)                                  \
    C(X, Golf, Numeric)                                  \
    C(X, ACN, Text, " (Clients.Acn)")                    \
    C(X, Bgl_client, Numeric)                            \
    C(X, Occpcode, Text)                                 \
    C(X, R_postcode, Text)                               \
    C(X, Sfn, Text)                                      \
    C(X, Uniqueid, Text)                                 \
    C(X, V00230008a, Numeric)                            \
    C(X, Email, Text)                                    \
    C(X, Division, Text)                                 \
    C(X, Office, Text)                                   \
    C(X, Non_client, Numeric)                            \
    C(X, Fullname, Text)                                 \
    C(X, Photo, Unchecked)                               \
    C(X, Docpath, Text)                                  \
    C(X, Gstexmpt, Numeric)                              \
    C(X, Group, Text)                                    \
    C(X, ABN, Text, " (Clients.Abn)")                    \
    C(X, Gstfiling, Numeric)                             \
    C(X, Gstreturn, Numeric)                             \
    C(X, Gstcycle, Text)                                 \
    C(X, Gstinvcash, Text)                               \
    C(X, Abndiv, Text)                                   \
    C(X, U_bustype, Text)                                \
    C(X, U_dirnks, Text)                                 \
    C(X, U_website, Text)                                \
    C(X, Basreceive, Numeric)                            \
    C(X, Liquidtn, Numeric)                              \
    C(X, Ird_noex, Text)                                 \
    C(X, Sex, Text)                                      \
    C(X, Othernames, Text)                               \
    C(X, State, Text)                                    \
    C(X, R_state, Text)                                  \
    C(X, Country, Text)                                  \
    C(X, R_country, Text)                                \
    C(X, Taxlvl_cur, Integer)                            \
    C(X, Taxlvl_pr, Integer)                             \
    C(X, Bankname, Text)                                 \
    C(X, Bsb, Text)                                      \
    C(X, Bkacctno, Text)                                 \
    C(X, Bkacctname, Text)                               \
    C(X, Etppastamt, Numeric)                            \
    C(X, Hecs, Numeric)                                  \
    C(X, Sls, Numeric)                                   \
    C(X, U_letter, Numeric)                              \
    C(X, U_date, Unchecked)                              \
    C(X, Xoldcode, Text)                                 \
    C(X, Xnewcode, Text)                                 \
    C(X, U_account, Text)                                \
    C(X, U_age, Text)                                    \
    C(X, U_dob, Numeric)                                 \
    C(X, U_fee, Text)                                    \
    C(X, U_incomera, Text)                               \
    C(X, U_marstat, Text)                                \
    C(X, U_noofdir, Integer)                             \
    C(X, U_occup, Text)                                  \
    C(X, U_turnover, Text)                               \
    C(X, Id_client, Numeric)                             \
    C(X, Taxaddr, Text)                                  \
    C(X, Agentcd, Text)

#define CLSAOCLIENTS_MEMBERS(X)                       \
    TESSADECK_RECORD_LOADING_MEMBERS(X)               \
    AOCLIENTS_COLUMNS(TESSADECK_COLUMN_ACCESSORS, X)  \
    X(METHOD, Update, bool, NONE)                     \
    X(METHOD, Add, bool, NONE)
COM_INTERFACE(_clsAOClients, "{88AAE0B9-0A30-413E-BA6E-DE68A130BBD0}", CLSAOCLIENTS_MEMBERS)
COM_COCLASS(clsAOClients, "{20F3A1BE-A967-4601-9B6B-C84BDE19C748}", com::kClassCreatable, _clsAOClients)

// A search list: read gives the held list (a new empty one when none is held), Set keeps the
// caller's list itself (Nothing allowed).
#define TESSADECK_SEARCH_LIST(X, name, param)                 \
    X(GET, name, com::ComPtr<_Collection>, NONE)              \
    X(SET, name, void, NONE, (const com::ComPtr<_Collection>&, param))

#define CLSAOCLIENTSCOLL_MEMBERS(X)                                                  \
    X(GET, RefreshFilter, std::string, NONE)                                         \
    X(LET, RefreshFilter, void, NONE, (const std::string&, vsRefreshFilter))         \
    TESSADECK_SEARCH_LIST(X, SearchBy, vcollSearchBy)                                \
    TESSADECK_SEARCH_LIST(X, SearchFor, vcollSearchFor)                              \
    TESSADECK_SEARCH_LIST(X, Operator, vcollOperator)                                \
    X(GET, SortOrder, std::string, NONE)                                             \
    X(LET, SortOrder, void, NONE, (const std::string&, vsSortOrder))                 \
    X(GET, Count, int32_t, NONE)                                                     \
    X(GET, Item, com::ComPtr<_clsAOClients>, DEFAULT, (int32_t, vlIndex))            \
    X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)                         \
    X(METHOD, Add, com::ComPtr<_clsAOClients>, NONE, (vb::Variant&, sKey, OPTIONAL)) \
    X(METHOD, Refresh, void, NONE)
COM_INTERFACE(_clsAOClientsColl, "{8069BE3F-84F2-4F62-9136-0164324E1D2F}", CLSAOCLIENTSCOLL_MEMBERS)
COM_COCLASS(clsAOClientsColl, "{F9C92A0E-3811-4B94-A07E-807FACC05B0E}", com::kClassCreatable, _clsAOClientsColl)
