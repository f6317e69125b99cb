// Values appended to a statement read exactly as the same values written on their own: the
// same text for every form and kind of value, the same error, and nothing appended on error.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "sql_text.hpp"
#include "vb/error.hpp"

namespace {

using tessadeck::frame::Column;
using tessadeck::frame::SetterKind;
using tessadeck::frame::SqlForm;

// The text `write` gives, or "error <number>".
template <class F>
std::string outcome(F&& write) {
    // A raised vb::Error becomes text holding its number, source and description, so two error
    // outcomes match only when all three agree.
    try {
        return write();
    } catch (const vb::Error& e) {
        return "error " + std::to_string(e.number()) + " " + e.source() + " " + e.description();
    }
}

TEST(SqlText, AppendedValuesReadAsTheValuesWrittenAlone) {
    // One column for each SQL form, so every value is written as quoted text, as a bare number and
    // as a date.
    const Column columns[] = {
        {"Quoted", SetterKind::Text, "", "", SqlForm::Quoted, {}},
        {"Number", SetterKind::Numeric, "", "", SqlForm::Number, {}},
        {"Date", SetterKind::Date, "", "", SqlForm::Date, {}},
    };
    // Values of every kind and form, some of which a column may refuse; the test only requires
    // that appending and writing alone agree, errors included. The apostrophes and the embedded
    // NUL exercise quoting.
    const vb::Variant values[] = {
        vb::Variant(),
        vb::Variant(vb::Null),
        vb::Variant(""),
        vb::Variant("plain"),
        vb::Variant("O'Neil's ''quoted'' '"),
        vb::Variant("'"),
        vb::Variant(std::string("nul\0inside", 10)),
        vb::Variant(" 42 "),
        vb::Variant(int16_t{-7}),
        vb::Variant(int32_t{123456}),
        vb::Variant(2.5),
        vb::Variant(std::numeric_limits<double>::infinity()),
        vb::Variant(true),
        vb::Variant(vb::Date::fromParts(2004, 8, 1, 13, 5, 9)),
        vb::Variant(vb::Missing),
    };
    for (const Column& column : columns) {
        for (const vb::Variant& value : values) {
            const std::string head = "INSERT (";
            const std::string alone = outcome([&] { return head + tessadeck::frame::literal(column, value); });
            const std::string appended = outcome([&] {
                std::string out = head;
                // out already holds the head, so on error it must still equal the head with
                // nothing of a partial literal after it; the error is rethrown so outcome records
                // it for the comparison.
                try {
                    tessadeck::frame::appendLiteral(out, column, value);
                } catch (const vb::Error&) {
                    EXPECT_EQ(out, head) << "nothing appended on error";
                    throw;
                }
                return out;
            });
            // The value's type number identifies which value disagreed.
            EXPECT_EQ(appended, alone) << column.name << " <- " << static_cast<int>(value.type());

            // The same comparison for quoted, which takes no column.
            const std::string quotedAlone = outcome([&] { return head + tessadeck::frame::quoted(value); });
            const std::string quotedAppended = outcome([&] {
                std::string out = head;
                tessadeck::frame::appendQuoted(out, value);
                return out;
            });
            EXPECT_EQ(quotedAppended, quotedAlone) << "quoted <- " << static_cast<int>(value.type());
        }
    }
}

}  // namespace
