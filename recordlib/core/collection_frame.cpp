/*
 * Carries out a table collection's Refresh, Add and Remove against its owner's HeldItems (held
 * records, filter, sort) and one connection opened at construction, all steered by the table's
 * TableDecl. Refresh builds the SELECT, clears the held records, then for each row has the
 * caller's factory make a record, reads the columns into its state and holds it by the table's key
 * policy. Add builds and runs an INSERT, may read a database-assigned key back into the record,
 * then holds it. Remove deletes by raw filter and then runs Refresh again.
 */
#include "collection_frame.hpp"

#include <unordered_map>

#include "com/create.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"
#include "vb/strings.hpp"

namespace tessadeck::frame {

namespace {
// The read-back query of a table whose query is fixed, made once for the table.
const std::string& readBackText(const TableDecl& decl) {
    // Keyed by the declaration's address: the first call for a table copies its readBackKey, and
    // later calls return that same stored string.
    static std::unordered_map<const TableDecl*, std::string> texts;
    auto [at, added] = texts.try_emplace(&decl);
    if (added) at->second = decl.readBackKey;
    return at->second;
}

// Column `column`'s property of `record`: read through `properties` when given (its state),
// else by name.
vb::Variant propertyOf(com::IDispatch* record, const RecordState* properties, const TableDecl& decl, int column) {
    if (properties) return properties->get(column);
    return com::get(record, decl.columns[column].name);
}
}  // namespace

CollectionState::CollectionState(const TableDecl& decl, HeldItems& items)
    : decl_(&decl), items_(items), connection_(decl.connect()) {}

// With releaseConnectionFirst the connection hold goes before the records are cleared, and the
// last reset then finds nothing left; otherwise the records go first.
CollectionState::~CollectionState() {
    if (decl_->releaseConnectionFirst) connection_.reset();
    items_.held.Clear();
    connection_.reset();
}

std::string CollectionState::selectStatement() const {
    // The list is appended straight before "FROM ", so a configured list must end in a blank: with
    // " * " and filter "x = 1" the text is "SELECT  * FROM clients WHERE x = 1".
    const std::string_view list = decl_->selectList.empty() ? std::string_view("* ") : decl_->selectList;
    std::string sql;
    sql.reserve(32 + list.size() + decl_->table.size() + items_.filter.size() + items_.sort.size());
    sql.append("SELECT ").append(list).append("FROM ").append(decl_->table).append(" ");
    if (!items_.filter.empty()) sql.append("WHERE ").append(items_.filter);
    if (!items_.sort.empty()) sql.append(" ORDER BY ").append(items_.sort);
    return sql;
}

void CollectionState::readRow(dao::Recordset& rows, RecordState& record, const std::vector<int>& order,
                              const std::vector<vb::Variant>& names) const {
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        try {
            if (std::optional<vb::Variant> value = asRead(decl_->columns[i], rows.get_Collect(names[k])))
                record.let(i, *value);
        } catch (const vb::Error&) {
            // Only vb::Error is caught per column. Both SkipColumn kinds move on to the next
            // column; SkipStep also clears the record's loading flag and still reads the remaining
            // columns; EndRefresh rethrows and ends the Refresh.
            switch (decl_->rowFailure) {
                case RowFailure::SkipColumn:
                case RowFailure::SkipColumnKeepFirstKey: break;
                case RowFailure::SkipStep: record.loading = false; break;
                case RowFailure::EndRefresh: throw;
            }
        }
    }
}

void CollectionState::hold(const NewRecord& record) {
    if (decl_->collectionKey < 0) {
        items_.held.Add(vb::Variant(record.object.get()));
        return;
    }
    const std::string key = record.state->current(decl_->collectionKey).text();
    if (decl_->rowFailure == RowFailure::SkipColumnKeepFirstKey) {
        // Dropping the row would lose it without a word; held without a key, it still reaches
        // whoever walks the collection, and the key still finds the first row of its code.
        if (key.empty() || items_.held.Contains(key)) items_.held.Add(vb::Variant(record.object.get()));
        else items_.held.AddKeyed(vb::Variant(record.object.get()), key);
        return;
    }
    // A row whose key cannot be added, a repeated key for instance, is left out here, while the
    // records already held stay.
    if (decl_->rowFailure == RowFailure::SkipStep) {
        try {
            items_.held.AddKeyed(vb::Variant(record.object.get()), key);
        } catch (const vb::Error&) {
            // The row is not held; the next one is read.
        }
        return;
    }
    // With SkipColumn or EndRefresh, a failing AddKeyed ends the Refresh, and the rows held before
    // it stay.
    items_.held.AddKeyed(vb::Variant(record.object.get()), key);
}

void CollectionState::refresh(const std::function<NewRecord()>& makeRecord) {
    auto body = [&] {
        const std::string sql = selectStatement();
        // The clear comes after the statement is built and before the query, so a query answering
        // below 1 leaves the collection empty rather than holding the previous rows.
        items_.held.Clear();
        com::ComPtr<dao::Recordset> rows;
        if (connection_->query(sql, rows) < 1) {
            if (rows) rows->Close();
            return;
        }
        const std::vector<int> order = columnOrder(decl_->selectOrder, decl_->columns.size());
        // The field names, made once for every row.
        std::vector<vb::Variant> names;
        names.reserve(order.size());
        for (int i : order) names.emplace_back(decl_->columns[i].name);
        while (!rows->get_Eof()) {
            // Whoever calls this keeps the collection alive across the yield (TableCollection
            // holds a reference to itself); `rows` and the record are this frame's own.
            if (decl_->yieldPerRow) vb::DoEvents();
            NewRecord record = makeRecord();
            // The loading flag is set only while the row is read, and it is reset on any exception
            // before that exception goes on, so no record is left marked as loading.
            record.state->loading = true;
            try {
                readRow(*rows, *record.state, order, names);
                record.state->loading = false;
                hold(record);
            } catch (...) {
                record.state->loading = false;
                throw;
            }
            // yieldPerRow yields before each record is made, and yieldAfterRow yields after the
            // record is held and before MoveNext.
            if (decl_->yieldAfterRow) vb::DoEvents();
            rows->MoveNext();
        }
        rows->Close();
    };
    // A table whose Refresh carries no label lets its errors pass unchanged.
    if (decl_->labels.refresh.empty()) body();
    else vb::trapped(decl_->labels.refresh, body);
}

std::string CollectionState::insertStatement(com::IDispatch* record, const RecordState* properties) const {
    auto forEach = [&](auto&& f) { forEachColumn(decl_->insertOrder, decl_->columns.size(), f); };
    const std::string_view opening = decl_->insertOpening;
    const std::string_view valuesOpening = decl_->valuesOpening.empty() ? std::string_view("VALUES(") : decl_->valuesOpening;
    std::string sql;
    sql.reserve(256);
    if (opening.empty()) sql.append("INSERT INTO ").append(decl_->table).append(" (");
    else sql.append(opening);
    // Each list drops its last ", "; with no column the cut bites into the openings and the
    // database refuses the statement.
    if (properties) {
        // Read in place, twice: the names, then the values of the same non-empty columns.
        forEach([&](int i) {
            if (!properties->currentIsEmpty(i)) sql.append(decl_->columns[i].name).append(", ");
        });
        sql.resize(sql.size() - 2);
        sql.append(") ").append(valuesOpening);
        forEach([&](int i) {
            if (properties->currentIsEmpty(i)) return;
            properties->appendCurrentLiteral(sql, i, lists(decl_->insertQuoted, i));
            sql += ", ";
        });
    } else {
        // Each property read once, by name.
        std::string values;
        values.reserve(256);
        forEach([&](int i) {
            const Column& c = decl_->columns[i];
            const vb::Variant value = propertyOf(record, nullptr, *decl_, i);
            if (vb::isEmptyValue(value)) return;
            sql.append(c.name).append(", ");
            if (lists(decl_->insertQuoted, i)) appendQuoted(values, value);
            else appendLiteral(values, c, value);
            values += ", ";
        });
        sql.resize(sql.size() - 2);
        sql.append(") ").append(valuesOpening).append(values);
    }
    // Cuts the last ", " of the values list and closes it: names "a, c" and values "1, 2" give
    // "INSERT INTO t (a, c) VALUES(1, 2)".
    sql.resize(sql.size() - 2);
    sql += ")";
    return sql;
}

bool CollectionState::insert(const com::ComPtr<com::IDispatch>& record, RecordState* properties, bool hold) {
    return vb::trapped(decl_->labels.add, [&] {
        if (!record) vb::raise(vb::err::ObjectNotSet);
        const std::string sql = insertStatement(record.get(), properties);
        const bool inserted = connection_->execute(sql);
        // The written hook runs whether or not execute succeeded, before the failure return.
        if (decl_->written) decl_->written();
        if (!inserted) return false;
        // A table without its own readBackColumn reads back into its collection key; with neither
        // column, or with no readBackKey text, no query follows.
        const int readBackColumn = decl_->readBackColumn >= 0 ? decl_->readBackColumn : decl_->collectionKey;
        if (readBackColumn >= 0 && !decl_->readBackKey.empty()) {
            const Column& filled = decl_->columns[readBackColumn];
            std::string keyed;
            if (decl_->readBackAppendsKey)
                keyed = std::string(decl_->readBackKey) + literal(filled, propertyOf(record.get(), properties, *decl_, readBackColumn));
            com::ComPtr<dao::Recordset> rows;
            // When the read-back finds no row, the row stays inserted, but Add returns false and
            // does not hold the record.
            if (connection_->query(decl_->readBackAppendsKey ? keyed : readBackText(*decl_), rows) < 1) return false;
            const vb::Variant key = rows->get_Collect(vb::Variant(0));
            // The first field of the first row becomes the column's value, so the key used for
            // holding below is the database's.
            if (properties) properties->let(readBackColumn, key);
            else com::let(record.get(), filled.name, key);
        }
        if (!hold) return true;
        if (decl_->collectionKey < 0 || decl_->addUnkeyed) {
            items_.held.Add(vb::Variant(record.get()));
            return true;
        }
        items_.held.AddKeyed(vb::Variant(record.get()), propertyOf(record.get(), properties, *decl_, decl_->collectionKey).text());
        return true;
    });
}

void CollectionState::append(const com::ComPtr<com::IDispatch>& record, const std::optional<std::string>& key) {
    items_.held.Add(vb::Variant(record.get()), key);
}

bool CollectionState::remove(const std::string& filter, const std::function<NewRecord()>& makeRecord) {
    return vb::trapped(decl_->labels.remove, [&] {
        // A filter made only of blanks returns false without running a statement, so Remove never
        // issues a DELETE without a WHERE condition.
        if (vb::Trim(filter).empty()) return false;
        const bool deleted = connection_->execute("DELETE FROM " + std::string(decl_->table) + " " + "WHERE " + filter);
        if (decl_->written) decl_->written();
        // Refresh runs only after a successful delete, and it uses the current RefreshFilter and
        // SortOrder rather than the filter of the delete.
        if (!deleted) return false;
        refresh(makeRecord);
        return true;
    });
}

}  // namespace tessadeck::frame
