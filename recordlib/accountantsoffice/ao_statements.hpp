#pragma once
// The client record's two statements. Columns are named by their property's name in lower
// case. A text column's value is written quoted ('…' with every apostrophe doubled); a
// non-text column's value is written bare when it is a number (invariantly), a date (ODBC
// escape {d '…'} / {ts '…'}) or a text that passes the strict numeric test, quoted when it is
// any other text, and refused with 13 "Type Mismatch" when it is anything else (an object).
//
//   UPDATE clients SET <col> = <value>, …  WHERE 1 = 1 AND clientid = '<loaded ClientID>' 
//   INSERT INTO clients (<col>, …) VALUES(<value>, …)
//
// Update assigns every column changed since loading, a blank (Empty, Null, "") non-text
// column as NULL; Insert lists every column that is not blank. Both give the empty text when
// there is nothing to write.

#include <string>

#include "record_frame.hpp"

namespace tessadeck::ao {

// Whether `current` differs from `loaded`: texts compare exactly (letter case included);
// numbers, Booleans and dates by numeric value; a number or date beside a text always
// differs; Empty equals Empty, the empty text and 0; Null equals only Null (so a change to or
// from Null is written); objects are equal only when they are the same object.
bool changedSinceLoad(const vb::Variant& current, const vb::Variant& loaded);

// A non-blank value of a non-text column as it goes into a statement.
std::string bareOrQuoted(const vb::Variant& value);

std::string updateStatement(const frame::RecordState& record);
std::string insertStatement(const frame::RecordState& record);

}  // namespace tessadeck::ao
