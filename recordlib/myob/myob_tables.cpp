// The company-file tables Cards, Address and DataFileInformation, declared on the table
// frame: each is its column list plus its table name, keys and labels.

#include "myob_tables_impl.hpp"

namespace tessadeck::myob {

using frame::Column;
using frame::KeyValue;
using frame::TableDecl;

// Table `Name` of column list <NAME>_COLUMNS: Update selects its row by the loaded value of
// UpdateKey; the collection holds its records under CollectionKey (-1: without keys).
#define TESSADECK_MYOB_TABLE(decl, Name, NAME, UpdateKey, CollectionKey)                     \
    constexpr Column k##Name##Columns[] = {NAME##_COLUMNS(TESSADECK_COLUMN, cls##Name)};     \
    constexpr TableDecl decl{                                                                \
        .table = #Name,                                                                      \
        .columns = k##Name##Columns,                                                         \
        .connect = &openMyobConnection,                                                      \
        .updateKey = UpdateKey,                                                              \
        .updateKeyValue = KeyValue::Loaded,                                                  \
        .updateLabel = " (cls" #Name ".Update)",                                             \
        .collectionKey = CollectionKey,                                                      \
        .labels = TESSADECK_COLLECTION_LABELS(cls##Name##Coll, cls##Name),                   \
    };

TESSADECK_MYOB_TABLE(cardsDecl, Cards, CARDS, CardsCol::CardRecordID, CardsCol::CardRecordID)
TESSADECK_MYOB_TABLE(addressDecl, Address, ADDRESS, AddressCol::AddressID, AddressCol::AddressID)
// Rows are held without keys; Update selects its row by the loaded company name.
TESSADECK_MYOB_TABLE(dataFileInformationDecl, DataFileInformation, DATAFILEINFORMATION,
                     DataFileInformationCol::CompanyName, -1)

}  // namespace tessadeck::myob
