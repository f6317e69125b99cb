#pragma once
// The client record's two statements; columns are named by their property in lower case. A text
// column's value is quoted ('…', every apostrophe doubled); another column's value is bare when it
// is a number (invariantly), a date ({d '…'} / {ts '…'}) or a text passing the strict numeric test,
// quoted when any other text, and refused with 13 "Type Mismatch" otherwise (an object).
//
//   UPDATE clients SET <col> = <value>, …  WHERE 1 = 1 AND clientid = '<loaded ClientID>' 
//   INSERT INTO clients (<col>, …) VALUES(<value>, …)
//
// Update assigns every column changed since loading (a blank non-text one, Empty, Null or "", as
// NULL); Insert lists every non-blank column. Both give "" when there is nothing to write.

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
