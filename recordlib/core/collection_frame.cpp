#include "collection_frame.hpp"

#include "com/create.hpp"
#include "sql_text.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"
#include "vb/strings.hpp"

namespace tessadeck::frame {

namespace {
std::string label(std::string_view text) { return std::string(text); }
}  // namespace

CollectionState::CollectionState(const TableSpec& spec) : spec_(&spec), connection_(spec.connect()) {}

CollectionState::~CollectionState() {
    held_.Clear();
    connection_.reset();
}

std::string CollectionState::refreshFilter() const {
    return vb::trapped(label(spec_->labels.refreshFilter).c_str(), [&] { return filter_; });
}
void CollectionState::setRefreshFilter(const std::string& filter) {
    vb::trapped(label(spec_->labels.refreshFilter).c_str(), [&] { filter_ = filter; });
}
std::string CollectionState::sortOrder() const {
    return vb::trapped(label(spec_->labels.sortOrder).c_str(), [&] { return sort_; });
}
void CollectionState::setSortOrder(const std::string& order) {
    vb::trapped(label(spec_->labels.sortOrder).c_str(), [&] { sort_ = order; });
}
int32_t CollectionState::count() const {
    return vb::trapped(label(spec_->labels.count).c_str(), [&] { return held_.Count(); });
}
vb::Variant CollectionState::item(const vb::Variant& index) const { return held_.Item(index); }

std::string CollectionState::keyOf(const vb::Variant& value) const { return value.text(); }

std::string CollectionState::selectStatement() const {
    std::string sql = "SELECT " + std::string(spec_->selectList.empty() ? "* " : spec_->selectList) + "FROM " +
                      std::string(spec_->table) + " ";
    if (const std::string filter = refreshFilter(); !filter.empty()) sql += "WHERE " + filter;
    if (const std::string order = sortOrder(); !order.empty()) sql += " ORDER BY " + order;
    return sql;
}

void CollectionState::refresh(const std::function<NewRecord()>& makeRecord) {
    vb::trapped(label(spec_->labels.refresh).c_str(), [&] {
        const std::string sql = selectStatement();
        held_.Clear();
        com::ComPtr<dao::Recordset> rows;
        if (connection_->query(sql, rows) < 1) {
            if (rows) rows->Close();
            return;
        }
        const std::vector<int> order = columnOrder(spec_->selectOrder, spec_->columns.size());
        while (!rows->get_Eof()) {
            if (spec_->yieldPerRow) vb::DoEvents();
            NewRecord record = makeRecord();
            record.state->loading = true;
            try {
                for (int i : order) {
                    // A column the row lacks or a value the setter refuses leaves the property unset.
                    try {
                        const Column& c = spec_->columns[i];
                        vb::Variant value = rows->get_Collect(vb::Variant(std::string(c.name)));
                        if (value.isNull()) {
                            if (c.read == ReadRule::SkipNull) continue;
                            if (c.read == ReadRule::NullAsEmptyText) value = "";
                        }
                        record.state->let(i, value);
                    } catch (const vb::Error&) {
                    }
                }
                record.state->loading = false;
                if (spec_->collectionKey < 0) held_.Add(vb::Variant(record.object.get()));
                else held_.Add(vb::Variant(record.object.get()), keyOf(record.state->current(spec_->collectionKey)));
            } catch (...) {
                record.state->loading = false;
                throw;
            }
            rows->MoveNext();
        }
        rows->Close();
    });
}

std::string CollectionState::insertStatement(com::IDispatch* record) const {
    std::string names;
    std::string values;
    for (int i : columnOrder(spec_->insertOrder, spec_->columns.size())) {
        const Column& c = spec_->columns[i];
        const vb::Variant value = com::get(record, c.name);
        if (vb::isEmptyValue(value)) continue;
        names += std::string(c.name) + ", ";
        values += literal(c, value) + ", ";
    }
    // Drops the last ", " of each list; with no column the source refuses the statement.
    if (names.size() >= 2) names.resize(names.size() - 2);
    if (values.size() >= 2) values.resize(values.size() - 2);
    return "INSERT INTO " + std::string(spec_->table) + " (" + names + ") " + "VALUES(" + values + ")";
}

bool CollectionState::add(const com::ComPtr<com::IDispatch>& record) {
    return vb::trapped(label(spec_->labels.add).c_str(), [&] {
        if (!record) vb::raise(vb::err::ObjectNotSet);
        const std::string sql = insertStatement(record.get());
        if (!connection_->execute(sql)) return false;
        if (spec_->collectionKey < 0) {
            held_.Add(vb::Variant(record.get()));
            return true;
        }
        const std::string_view keyName = spec_->columns[spec_->collectionKey].name;
        if (!spec_->readBackKey.empty()) {
            com::ComPtr<dao::Recordset> rows;
            if (connection_->query(std::string(spec_->readBackKey), rows) < 1) return false;
            com::let(record.get(), keyName, rows->get_Collect(vb::Variant(0)));
        }
        held_.Add(vb::Variant(record.get()), keyOf(com::get(record.get(), keyName)));
        return true;
    });
}

bool CollectionState::remove(const std::string& filter, const std::function<NewRecord()>& makeRecord) {
    return vb::trapped(label(spec_->labels.remove).c_str(), [&] {
        if (vb::Trim(filter).empty()) return false;
        if (!connection_->execute("DELETE FROM " + std::string(spec_->table) + " " + "WHERE " + filter)) return false;
        refresh(makeRecord);
        return true;
    });
}

}  // namespace tessadeck::frame
