// The three role tables declared on the table frame. What each states of its own: its
// SELECT list and the order its fields are read, the columns Add and Update write, the key
// Update selects by, where Add's read-back goes and whether Add holds the record under a key.

#include "roles.hpp"

namespace tessadeck::workspace {

using frame::Column;
using frame::KeyValue;
using frame::RowFailure;
using frame::TableDecl;

namespace {

constexpr Column kOwnersColumns[] = {OWNERS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsOwners)};
using OW = OwnersCol;
constexpr int kOwnersRead[] = {OW::ContactID, OW::OwnerID, OW::PaymentOption};
// OwnerID is in neither written list. Add leaves it to the database and then reads it back through
// readBackKey into OwnerID, while Update uses it only as the key.
constexpr int kOwnersWritten[] = {OW::ContactID, OW::PaymentOption};
// Add quotes the payment option (Update writes it bare); its let lets only numbers through.
constexpr int kOwnersInsertQuoted[] = {OW::PaymentOption};
constexpr int kOwnersZeroDefaults[] = {OW::ContactID, OW::PaymentOption};

constexpr Column kTenantsColumns[] = {TENANTS_COLUMNS(TESSADECK_CHECKED_COLUMN, clsTenants)};
using TE = TenantsCol;
// Same order as the Tenants selectList.
constexpr int kTenantsRead[] = {TE::AgreementID, TE::ContactID, TE::TenantID};
// TenantID is not written. After an Add, readBackKey takes the largest TenantID in the table (say
// 42) and readBackColumn puts it into TenantID.
constexpr int kTenantsWritten[] = {TE::AgreementID, TE::ContactID};
constexpr int kTenantsZeroDefaults[] = {TE::AgreementID, TE::ContactID};

constexpr Column kTradesPersonColumns[] = {TRADESPERSON_COLUMNS(TESSADECK_CHECKED_COLUMN, clsTradesPerson)};
using TP = TradesPersonCol;
// Same order as selectList, with the key read last.
constexpr int kTradesPersonRead[] = {TP::ContactID, TP::ABN, TP::PaymentTerms, TP::PaymentOption, TP::Services,
                                     TP::TradespersonID};
constexpr int kTradesPersonWritten[] = {TP::ContactID, TP::ABN, TP::PaymentTerms, TP::PaymentOption, TP::Services};
// Only ContactID is listed. The four text columns written alongside it are not.
constexpr int kTradesPersonZeroDefaults[] = {TP::ContactID};

}  // namespace

// The collection is keyed by ContactID, not by the row key OwnerID. addUnkeyed is set here as it
// is for Tenants.
constexpr TableDecl kOwnersDecl{
    .table = "Owners",
    .columns = kOwnersColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = OW::OwnerID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsOwners.Update)",
    .collectionKey = OW::ContactID,
    .labels = TESSADECK_COLLECTION_LABELS(clsOwnersColl, clsOwners),
    .selectOrder = kOwnersRead,
    .insertOrder = kOwnersWritten,
    .updateOrder = kOwnersWritten,
    .selectList = "OwnerID, ContactID, PaymentOption ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .readBackKey = "SELECT MAX(OwnerID) FROM Owners",
    .readBackColumn = OW::OwnerID,
    .addUnkeyed = true,
    .insertQuoted = kOwnersInsertQuoted,
    .zeroDefaults = kOwnersZeroDefaults,
};

// Same shape as Owners, but with no insertQuoted list: every Tenants column is written the same
// way on Add and Update.
constexpr TableDecl kTenantsDecl{
    .table = "Tenants",
    .columns = kTenantsColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = TE::TenantID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsTenants.Update)",
    .collectionKey = TE::ContactID,
    .labels = TESSADECK_COLLECTION_LABELS(clsTenantsColl, clsTenants),
    .selectOrder = kTenantsRead,
    .insertOrder = kTenantsWritten,
    .updateOrder = kTenantsWritten,
    .selectList = "AgreementID, ContactID, TenantID ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .readBackKey = "SELECT MAX(TenantID) FROM Tenants",
    .readBackColumn = TE::TenantID,
    .addUnkeyed = true,
    .zeroDefaults = kTenantsZeroDefaults,
};

// addUnkeyed is left out, unlike Owners and Tenants. updateKeyPiece, the selectList and
// readBackKey spell the column TradesPersonID, while the enum member is TradespersonID.
constexpr TableDecl kTradesPersonDecl{
    .table = "TradesPerson",
    .columns = kTradesPersonColumns,
    .connect = &openWorkspaceConnection,
    .updateKey = TP::TradespersonID,
    .updateKeyValue = KeyValue::Current,
    .updateLabel = " (clsTradesPerson.Update)",
    .updateKeyPiece = "AND TradesPersonID = ",
    .collectionKey = TP::ContactID,
    .labels = TESSADECK_COLLECTION_LABELS(clsTradesPersonColl, clsTradesPerson),
    .selectOrder = kTradesPersonRead,
    .insertOrder = kTradesPersonWritten,
    .updateOrder = kTradesPersonWritten,
    .selectList = "ContactID, ABN, PaymentTerms, PaymentOption, Services, TradesPersonID ",
    .yieldPerRow = true,
    .rowFailure = RowFailure::EndRefresh,
    .readBackKey = "SELECT MAX(TradesPersonID) FROM TradesPerson",
    .readBackColumn = TP::TradespersonID,
    .zeroDefaults = kTradesPersonZeroDefaults,
};

}  // namespace tessadeck::workspace
