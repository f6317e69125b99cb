/*
 * Implements DAO's Recordset, Fields and Field over a result whose rows have all been fetched
 * already. RecordsetImpl holds the rows, a current position running from -1 (BOF) to the row count
 * (EOF), and the counters behind RecordCount. FieldsImpl and FieldImpl keep a reference to their
 * recordset and look up each name, type and value through it on every call, so a Field follows the
 * current row, and once Close is called every access raises object-invalid through open(). Lookup
 * by name takes an ASCII fast path and falls back to case-folded names made lazily by
 * ResultColumns.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "com/object.hpp"
#include "jet_errors.hpp"
#include "result_set.hpp"
#include "vb/ascii.hpp"
#include "vb/error.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"

namespace dao {
namespace {

// True when the ASCII run that starts at 0 covers the whole text.
bool isAscii(std::string_view text) { return vb::utf8::asciiRun(text, 0) == text.size(); }

// A field's name asked for as the field has it (by far the usual case), or but for ASCII letter case.
bool sameAsciiName(std::string_view field, std::string_view asked) {
    // The exact byte comparison settles the common case before the case-insensitive one.
    return field == asked || vb::ascii::equalsIgnoringCase(field, asked);
}

class RecordsetImpl;

class FieldImpl final : public com::Object<FieldImpl, Field> {
public:
    // Holds only a column index; get_Value reads whatever row is current at the moment of the
    // call.
    FieldImpl(com::ComPtr<RecordsetImpl> owner, size_t column) : owner_(std::move(owner)), column_(column) {}
    std::string get_Name() override;
    vb::Variant get_Value() override;
    int16_t get_Type() override;
    int32_t get_Size() override;

private:
    com::ComPtr<RecordsetImpl> owner_;
    size_t column_;
};

class FieldsImpl final : public com::Object<FieldsImpl, Fields> {
public:
    explicit FieldsImpl(com::ComPtr<RecordsetImpl> owner) : owner_(std::move(owner)) {}
    int16_t get_Count() override;
    com::ComPtr<Field> get_Item(const vb::Variant& index) override;

private:
    com::ComPtr<RecordsetImpl> owner_;
};

class RecordsetImpl final : public com::Object<RecordsetImpl, Recordset> {
public:
    // Position 0 is the first row, so a non-empty result has already visited one row.
    RecordsetImpl(ResultSet data, CountConvention convention) : data_(std::move(data)), convention_(convention) {
        if (!data_.rows.empty()) visited_ = 1;
    }

    bool get_BOF() override { return open().rows.empty() || pos_ < 0; }
    bool get_Eof() override { return open().rows.empty() || pos_ >= rowCount(); }
    // With 10 rows after two MoveNext calls, pos_ is 2 and visited_ is 3: RowsVisited reports 3
    // and UnknownUntilEnd reports -1; once MoveLast has run, both report 10. An empty result
    // reports 0 under either convention.
    int32_t get_RecordCount() override {
        open();
        if (convention_ == CountConvention::UnknownUntilEnd && !reachedEnd_ && !data_.rows.empty()) return -1;
        return convention_ == CountConvention::RowsVisited && !reachedEnd_ ? visited_ : rowCount();
    }
    com::ComPtr<Fields> get_Fields() override {
        open();
        // A fresh collection on each call, sharing this recordset.
        return com::make<FieldsImpl>(com::ComPtr<RecordsetImpl>(this));
    }
    vb::Variant get_Collect(const vb::Variant& item) override { return value(columnOf(item)); }
    void MoveFirst() override { moveTo(0, !open().rows.empty()); }
    // On a non-empty result this is the last row's index; on an empty one the move is refused
    // before the -1 is used.
    void MoveLast() override { moveTo(rowCount() - 1, !open().rows.empty()); }
    // May step one past the last row, which is EOF; MovePrevious likewise may reach -1, which is
    // BOF.
    void MoveNext() override { moveTo(pos_ + 1, !get_Eof()); }
    void MovePrevious() override { moveTo(pos_ - 1, !get_BOF()); }
    void Close() override {
        // Checked first, so a second Close raises like any other use after Close.
        open();
        closed_ = true;
        data_ = ResultSet{};
    }

    // Every member that reads the data comes through here, which is what makes a closed recordset
    // and its fields raise.
    const ResultSet& open() const {
        if (closed_) jet::raise(jet::kObjectInvalid, jet::kRecordset);
        return data_;
    }
    size_t columnOf(const vb::Variant& item) const {
        const ResultSet& d = open();
        if (item.isString()) {
            const std::string& name = item.str();
            const ResultColumns& columns = *d.columns;
            if (columns.namesAscii()) {
                // Folding ASCII lowers its capitals and nothing else: an ASCII name is compared
                // with the fields' in place, without folding either. A name outside ASCII
                // matches none of them so (its bytes differ), but may fold to one of theirs.
                // Fields are mostly read one after the other, so when no two fields share a
                // name the search starts after the field found last; otherwise at the first
                // field, the one a shared name stands for.
                const size_t n = columns.size();
                // With unique names A, B and C and B found last, the search tries C, then wraps to
                // A, then B; k bounds the search at n probes.
                const size_t start = columns.uniqueNames() && lastFound_ + 1 < n ? lastFound_ + 1 : 0;
                for (size_t k = 0, i = start; k < n; ++k, i = i + 1 < n ? i + 1 : 0) {
                    if (sameAsciiName(columns[i].name, name)) {
                        lastFound_ = i;
                        return i;
                    }
                }
                // An ASCII name that matched nothing cannot match by folding either, so it fails
                // here; a non-ASCII name goes on to the folded search.
                if (isAscii(name)) jet::raise(jet::kItemNotFound, jet::kFields);
            }
            // Also the only path when some column name is not ASCII; the first folded match wins.
            const std::string wanted = vb::foldCase(name);
            const std::vector<std::string>& names = columns.foldedNames();
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == wanted) return i;
            }
            jet::raise(jet::kItemNotFound, jet::kFields);
        }
        int32_t index = -1;
        // Any non-text item is taken as an ordinal; a value that will not convert becomes
        // item-not-found instead of a conversion error.
        try {
            index = item.toLong();
        } catch (...) {
            jet::raise(jet::kItemNotFound, jet::kFields);
        }
        if (index < 0 || static_cast<size_t>(index) >= d.columns->size()) jet::raise(jet::kItemNotFound, jet::kFields);
        return static_cast<size_t>(index);
    }
    const ResultColumn& column(size_t i) const { return (*open().columns)[i]; }  // i from columnOf()
    vb::Variant value(size_t column) const {
        const ResultSet& d = open();
        // No current record when the position is at BOF or EOF, or when there are no rows.
        if (d.rows.empty() || pos_ < 0 || pos_ >= rowCount()) jet::raise(jet::kNoCurrentRecord, jet::kRecordset);
        return d.rows[static_cast<size_t>(pos_)][column];
    }

private:
    int32_t rowCount() const { return static_cast<int32_t>(data_.rows.size()); }
    // Moves to the row at `pos` when the move is `allowed`; raises 3021 otherwise.
    void moveTo(int32_t pos, bool allowed) {
        if (!allowed) jet::raise(jet::kNoCurrentRecord, jet::kRecordset);
        pos_ = pos;
        // visited_ is the highest row reached, counted from 1; moving back never lowers it.
        if (pos_ >= 0 && pos_ < rowCount()) visited_ = std::max(visited_, pos_ + 1);
        // Once set, reachedEnd_ stays set even after moving back, so RecordCount stays the full
        // count.
        if (pos_ >= rowCount() - 1) reachedEnd_ = true;
    }

    ResultSet data_;
    bool closed_ = false;
    mutable size_t lastFound_ = 0;  // the field an ASCII name found last
    CountConvention convention_;
    int32_t pos_ = 0;
    int32_t visited_ = 0;
    bool reachedEnd_ = false;
};

std::string FieldImpl::get_Name() { return owner_->column(column_).name; }
vb::Variant FieldImpl::get_Value() { return owner_->value(column_); }
int16_t FieldImpl::get_Type() { return owner_->column(column_).type; }
int32_t FieldImpl::get_Size() { return owner_->column(column_).size; }

// Reads through open(), so the count raises after Close.
int16_t FieldsImpl::get_Count() { return static_cast<int16_t>(owner_->open().columns->size()); }
com::ComPtr<Field> FieldsImpl::get_Item(const vb::Variant& index) {
    // The name or ordinal is resolved once, here; the Field keeps the index.
    return com::make<FieldImpl>(owner_, owner_->columnOf(index));
}

}  // namespace

ResultColumns::ResultColumns(std::vector<ResultColumn> columns) : columns_(std::move(columns)) {
    // Duplicate detection runs only while every name is ASCII; otherwise uniqueNames_ stays true,
    // though it is read only on the ASCII path.
    namesAscii_ = std::all_of(columns_.begin(), columns_.end(), [](const ResultColumn& c) { return isAscii(c.name); });
    for (size_t i = 0; i < columns_.size() && namesAscii_ && uniqueNames_; ++i) {
        for (size_t j = 0; j < i && uniqueNames_; ++j) {
            if (vb::ascii::equalsIgnoringCase(columns_[i].name, columns_[j].name)) uniqueNames_ = false;
        }
    }
}

const std::vector<std::string>& ResultColumns::foldedNames() const {
    // Built on the first call and kept, which is why these members are mutable behind a const
    // method.
    if (!folded_) {
        foldedNames_.reserve(columns_.size());
        for (const ResultColumn& c : columns_) foldedNames_.push_back(vb::foldCase(c.name));
        folded_ = true;
    }
    return foldedNames_;
}

com::ComPtr<Recordset> makeRecordset(ResultSet data, CountConvention convention) {
    return com::make<RecordsetImpl>(std::move(data), convention);
}

}  // namespace dao
