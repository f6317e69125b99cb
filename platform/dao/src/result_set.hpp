#pragma once
// A query's materialised result and the recordset objects that walk it. Both the workspace
// database and ODBC connections fetch every row before handing out the recordset, so the
// recordset needs nothing of the database or connection that made it.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/recordset.hpp"
#include "vb/variant.hpp"

namespace dao {

struct ResultColumn {
    std::string name;
    int16_t type = 0;   // DAO field type code (dbLong, dbText, ... ; 7 for Double)
    int32_t size = 0;
};

struct ResultSet {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<vb::Variant>> rows;
};

// How RecordCount behaves before the last row was reached: Jet counts the rows visited so
// far; a forward-style ODBC result reports -1 until the end was reached.
enum class CountConvention { RowsVisited, UnknownUntilEnd };

com::ComPtr<Recordset> makeRecordset(ResultSet data, CountConvention convention);

inline constexpr int16_t kDoubleType = 7;

}  // namespace dao
