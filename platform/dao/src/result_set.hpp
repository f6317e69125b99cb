#pragma once
// A query's materialised result and the recordsets that walk it: the workspace database and ODBC
// connections fetch every row first, so a recordset needs nothing of what made it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dao/recordset.hpp"
#include "vb/variant.hpp"

namespace dao {

struct ResultColumn {
    std::string name;
    int16_t type = 0;   // DAO field type code (dbLong, dbText, ... ; 7 for Double)
    int32_t size = 0;
};

// A result's columns with what finding one by name needs, worked out once when they are made:
// one set serves every result of a prepared statement. Immutable but for the folded names,
// made on the first look-up by a name outside ASCII (the layer is single-threaded).
class ResultColumns {
public:
    explicit ResultColumns(std::vector<ResultColumn> columns);

    size_t size() const { return columns_.size(); }
    const ResultColumn& operator[](size_t i) const { return columns_[i]; }
    const std::vector<ResultColumn>& list() const { return columns_; }

    // Whether every column's name is ASCII, and then whether no two of them are the same but
    // for ASCII letter case.
    bool namesAscii() const { return namesAscii_; }
    bool uniqueNames() const { return uniqueNames_; }
    // The column names case-folded (vb::foldCase), made on first use.
    const std::vector<std::string>& foldedNames() const;

private:
    std::vector<ResultColumn> columns_;
    bool namesAscii_ = true;
    bool uniqueNames_ = true;
    mutable bool folded_ = false;
    mutable std::vector<std::string> foldedNames_;
};

struct ResultSet {
    std::shared_ptr<const ResultColumns> columns;  // never null in a result handed out
    std::vector<std::vector<vb::Variant>> rows;
};

// How RecordCount behaves before the last row was reached: Jet counts the rows visited so
// far; a forward-style ODBC result reports -1 until the end was reached.
enum class CountConvention { RowsVisited, UnknownUntilEnd };

com::ComPtr<Recordset> makeRecordset(ResultSet data, CountConvention convention);

inline constexpr int16_t kDoubleType = 7;

}  // namespace dao
