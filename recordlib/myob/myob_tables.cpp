// The company-file tables Cards, Address and DataFileInformation, declared on the table
// frame: each is its column list plus its table name, keys and labels.

#include "myob_tables_impl.hpp"

namespace tessadeck::myob {

using frame::Column;
using frame::KeyValue;
using frame::TableDecl;

namespace {

constexpr Column kCardsColumns[] = {CARDS_COLUMNS(TESSADECK_COLUMN, clsCards)};
constexpr Column kAddressColumns[] = {ADDRESS_COLUMNS(TESSADECK_COLUMN, clsAddress)};
constexpr Column kDataFileInformationColumns[] = {DATAFILEINFORMATION_COLUMNS(TESSADECK_COLUMN, clsDataFileInformation)};

}  // namespace

const TableDecl& cardsDecl() {
    static const TableDecl decl{
        .table = "Cards",
        .columns = kCardsColumns,
        .connect = &openMyobConnection,
        .updateKey = CardsCol::CardRecordID,
        .updateKeyValue = KeyValue::Loaded,
        .updateLabel = " (clsCards.Update)",
        .collectionKey = CardsCol::CardRecordID,
        .labels = TESSADECK_COLLECTION_LABELS(clsCardsColl, clsCards),
    };
    return decl;
}

const TableDecl& addressDecl() {
    static const TableDecl decl{
        .table = "Address",
        .columns = kAddressColumns,
        .connect = &openMyobConnection,
        .updateKey = AddressCol::AddressID,
        .updateKeyValue = KeyValue::Loaded,
        .updateLabel = " (clsAddress.Update)",
        .collectionKey = AddressCol::AddressID,
        .labels = TESSADECK_COLLECTION_LABELS(clsAddressColl, clsAddress),
    };
    return decl;
}

// Rows are held without keys; Update selects its row by the loaded company name.
const TableDecl& dataFileInformationDecl() {
    static const TableDecl decl{
        .table = "DataFileInformation",
        .columns = kDataFileInformationColumns,
        .connect = &openMyobConnection,
        .updateKey = DataFileInformationCol::CompanyName,
        .updateKeyValue = KeyValue::Loaded,
        .updateLabel = " (clsDataFileInformation.Update)",
        .collectionKey = -1,
        .labels = TESSADECK_COLLECTION_LABELS(clsDataFileInformationColl, clsDataFileInformation),
    };
    return decl;
}

}  // namespace tessadeck::myob
