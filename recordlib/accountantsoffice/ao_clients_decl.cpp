// The Accountants Office table "clients" as data: its 108 columns with their kinds and labels,
// the 95 columns a Refresh reads, its keys and its collection's labels.

#include <array>

#include "ao_clients_impl.hpp"

namespace tessadeck::ao {

using frame::Column;
using frame::ReadRule;
using frame::SetterKind;
using frame::SqlForm;

namespace {

// The kinds of the column list: what the let checks, and how the value goes into SQL (the
// statements themselves are in ao_statements.cpp). A row's field is always passed as it is,
// Null included (an unchecked column then holds Null).
#define AO_SETTER_Text SetterKind::Text
#define AO_SETTER_Numeric SetterKind::NumericOrBlank
#define AO_SETTER_Integer SetterKind::Integer
#define AO_SETTER_Unchecked SetterKind::Date
#define AO_FORM_Text SqlForm::Quoted
#define AO_FORM_Numeric SqlForm::Number
#define AO_FORM_Integer SqlForm::Number
#define AO_FORM_Unchecked SqlForm::Date

#define AO_COLUMN(unused, name_, kind_, ...)                                                      \
    Column{.name = #name_,                                                                        \
           .kind = AO_SETTER_##kind_,                                                             \
           .label = TESSADECK_PP_FIRST_OF(__VA_ARGS__ __VA_OPT__(, ) " (Clients." #name_ ")"),    \
           .checkSource = "Clients." #name_,                                                      \
           .form = AO_FORM_##kind_,                                                               \
           .read = ReadRule::Assign},

constexpr Column kClientsColumns[] = {AOCLIENTS_COLUMNS(AO_COLUMN, _)};
constexpr size_t kColumnCount = std::size(kClientsColumns);
static_assert(kColumnCount == 108);

// The user-defined columns a Refresh leaves unread (U_account excepted): Empty on every
// record it makes.
constexpr int kUnread[] = {ClientsCol::U_bustype, ClientsCol::U_dirnks,   ClientsCol::U_website, ClientsCol::U_letter,
                           ClientsCol::U_date,    ClientsCol::U_age,      ClientsCol::U_dob,     ClientsCol::U_fee,
                           ClientsCol::U_incomera, ClientsCol::U_marstat, ClientsCol::U_noofdir, ClientsCol::U_occup,
                           ClientsCol::U_turnover};

constexpr auto kReadOrder = [] {
    std::array<int, kColumnCount - std::size(kUnread)> order{};
    size_t n = 0;
    for (int i = 0; i < static_cast<int>(kColumnCount); ++i)
        if (!frame::lists(kUnread, i)) order[n++] = i;
    return order;
}();
static_assert(kReadOrder.size() == 95);

}  // namespace

// Every row is held, the first row of each client code under that code and a row whose code is
// empty or repeats (letter case aside) without a key, so no client is lost; Refresh yields once per
// row. RefreshFilter, SortOrder, Count and Item trap with the collection's labels; Refresh traps
// itself (it builds the filter first), Add lets errors pass. Release closes the connection first.
constexpr frame::TableDecl kClientsDecl{
    .table = "clients",
    .columns = kClientsColumns,
    .connect = &openMyobConnection,
    .updateKey = ClientsCol::ClientID,
    .updateKeyValue = frame::KeyValue::Loaded,
    .updateLabel = " (Clients.Update)",
    .updateKeyPiece = "AND clientid = ",
    .collectionKey = ClientsCol::Clientcode,
    .labels = {" (Clients_s.RefreshFilter)", " (Clients_s.SortOrder)", " (Clients_s.Count)", " (Clients_s.Item)",
               "", "", ""},
    .selectOrder = kReadOrder,
    .selectList = " * ",
    .yieldAfterRow = true,
    .rowFailure = frame::RowFailure::SkipColumnKeepFirstKey,
    .releaseConnectionFirst = true,
};

}  // namespace tessadeck::ao
