/*
 * Gives each of the three company-file tables a column-index enum, a declaration defined in
 * myob_tables.cpp, and a record class and a collection class. The macros build both classes from
 * that declaration. The enum and the table's Column array both expand the same column list.
 */
#pragma once
// The implementation classes of the company-file tables (see myob_tables.cpp for their
// declarations as data).

#include "collection_frame.hpp"
#include "record_frame.hpp"
#include "tessadeck/myob_tables.hpp"

namespace tessadeck::myob {

// These enumerators are what lets myob_tables.cpp name update and collection keys such as
// CardsCol::CardRecordID.
struct CardsCol {
    enum : int { CARDS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
struct AddressCol {
    enum : int { ADDRESS_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};
struct DataFileInformationCol {
    enum : int { DATAFILEINFORMATION_COLUMNS(TESSADECK_COLUMN_INDEX, _) };
};

// These are defined in myob_tables.cpp and named by the class macros below, so they stay declared
// above them.
extern const frame::TableDecl cardsDecl;
extern const frame::TableDecl addressDecl;
extern const frame::TableDecl dataFileInformationDecl;

TESSADECK_RECORD_CLASS(CardsRecord, _clsCards, CARDS_COLUMNS, CardsCol, cardsDecl)
TESSADECK_COLLECTION_CLASS(CardsCollection, _clsCardsColl, CardsRecord, _clsCards, int32_t, cardsDecl)

TESSADECK_RECORD_CLASS(AddressRecord, _clsAddress, ADDRESS_COLUMNS, AddressCol, addressDecl)
TESSADECK_COLLECTION_CLASS(AddressCollection, _clsAddressColl, AddressRecord, _clsAddress, int32_t, addressDecl)

TESSADECK_RECORD_CLASS(DataFileInformationRecord, _clsDataFileInformation, DATAFILEINFORMATION_COLUMNS,
                       DataFileInformationCol, dataFileInformationDecl)
TESSADECK_COLLECTION_CLASS(DataFileInformationCollection, _clsDataFileInformationColl, DataFileInformationRecord,
                           _clsDataFileInformation, int32_t, dataFileInformationDecl)

}  // namespace tessadeck::myob
