/*
 * Exercises Variant's conversions: an invariant text form, whole-number conversions that round
 * halves to even, and the errors 6, 13 and 94 for overflow, unparsable text and Null. It also
 * covers the strict numeric and empty tests, and Date serials that count days from 30 December
 * 1899 and are bounded by the calendar's first and last day.
 */
#include <gtest/gtest.h>

#include <limits>

#include "vb/error.hpp"
#include "vb/variant.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;
using vb::Variant;

TEST(Variant, TextFormIsInvariant) {
    struct Case {
        Variant value;
        const char* text;
    };
    // Doubles print in their shortest form (0.1 + 0.2 gives "0.3"), exponents carry a sign and two
    // digits, and dates read month/day/year, dropping a midnight time and using a 12-hour clock.
    const Case cases[] = {
        {Variant(), ""},
        {Variant(int16_t(-7)), "-7"},
        {Variant(42), "42"},
        {Variant(2.5), "2.5"},
        {Variant(-0.125), "-0.125"},
        {Variant(1e20), "1E+20"},
        {Variant(1.5e-7), "1.5E-07"},
        {Variant(123456789012.0), "123456789012"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("O'Brien"), "O'Brien"},
        {Variant(vb::Date::fromParts(2004, 8, 9)), "8/9/2004"},
        {Variant(vb::Date::fromParts(2004, 8, 9, 15, 4, 5)), "8/9/2004 3:04:05 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toString(), c.text);
    // toString on Null raises 94 while text() gives "", so text() is what the failure messages
    // use.
    expectVbError(vb::err::InvalidUseOfNull, [] { (void)Variant(vb::Null).toString(); });
    EXPECT_EQ(Variant(vb::Null).text(), "");
}

TEST(Variant, WholeNumberConversionsRoundHalvesToEven) {
    struct Case {
        Variant value;
        int32_t asLong;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, -3.5 gives -4; text is trimmed and
    // parsed first, and True converts to -1.
    const Case cases[] = {
        {Variant(0.5), 0},     {Variant(1.5), 2},     {Variant(2.5), 2},   {Variant(-2.5), -2},
        {Variant(-3.5), -4},   {Variant(2.4999), 2},  {Variant("3.5"), 4}, {Variant(" 12 "), 12},
        {Variant(true), -1},   {Variant(false), 0},   {Variant(), 0},      {Variant("1e3"), 1000},
        {Variant(int16_t(7)), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toLong(), c.asLong) << c.value.text();
    EXPECT_EQ(Variant(32767.4).toInteger(), 32767);
    // -32768.5 rounds to the even -32768, which still fits an Integer.
    EXPECT_EQ(Variant(-32768.5).toInteger(), -32768);
}

TEST(Variant, ConversionErrors) {
    struct Case {
        Variant value;
        int32_t number;
        bool integer;
    };
    // 32767.5 rounds to 32768, past the Integer range; "1e400" is too big to parse and raises
    // Overflow, not Type mismatch; "1,000" is refused as text holding a comma.
    const Case cases[] = {
        {Variant(32767.5), vb::err::Overflow, true},
        {Variant(-32769), vb::err::Overflow, true},
        {Variant(2147483647.5), vb::err::Overflow, false},
        {Variant(-2147483649.0), vb::err::Overflow, false},
        {Variant("1e400"), vb::err::Overflow, false},
        {Variant("abc"), vb::err::TypeMismatch, false},
        {Variant(""), vb::err::TypeMismatch, false},
        {Variant("$5"), vb::err::TypeMismatch, false},
        {Variant("1,000"), vb::err::TypeMismatch, true},
        {Variant(vb::Null), vb::err::InvalidUseOfNull, false},
        {Variant(vb::Missing), vb::err::TypeMismatch, false},
    };
    for (const auto& c : cases) {
        expectVbError(c.number, [&] { c.integer ? (void)c.value.toInteger() : (void)c.value.toLong(); });
    }
}

TEST(Variant, StrictNumericTest) {
    struct Case {
        Variant value;
        bool numeric;
    };
    // Empty counts as numeric, blanks around a number are allowed and "2D3" is an exponent, but
    // thousands separators, currency, brackets, hex forms, Null and a Date are not.
    const Case cases[] = {
        {Variant(), true},           {Variant(0), true},          {Variant(2.5), true},
        {Variant(true), true},       {Variant("42"), true},       {Variant("  -42  "), true},
        {Variant("+4.5"), true},     {Variant(".5"), true},       {Variant("5."), true},
        {Variant("1e5"), true},      {Variant("1E-5"), true},     {Variant("2D3"), true},
        {Variant(""), false},        {Variant("   "), false},      {Variant("."), false},
        {Variant("1.2.3"), false},   {Variant("1e"), false},      {Variant("1,000"), false},
        {Variant("$5"), false},      {Variant("(5)"), false},     {Variant("&H10"), false},
        {Variant("0x10"), false},    {Variant("5-"), false},      {Variant("--5"), false},
        {Variant("1 2"), false},     {Variant(vb::Null), false},  {Variant("abc"), false},
        {Variant(vb::Date{1.0}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::isNumeric(c.value), c.numeric) << c.value.text();
}

// Only Empty, Null and "" count; a blank, 0 and False do not.
TEST(Variant, EmptyMeansEmptyNullOrEmptyText) {
    EXPECT_TRUE(vb::isEmptyValue(Variant()));
    EXPECT_TRUE(vb::isEmptyValue(Variant(vb::Null)));
    EXPECT_TRUE(vb::isEmptyValue(Variant("")));
    EXPECT_FALSE(vb::isEmptyValue(Variant(" ")));
    EXPECT_FALSE(vb::isEmptyValue(Variant(0)));
    EXPECT_FALSE(vb::isEmptyValue(Variant(false)));
}

TEST(Variant, DatesRoundTripThroughParts) {
    struct Case {
        int y, mo, d, h, mi, s;
        double serial;
    };
    // Serial 0 is 30 December 1899 and the fraction is the time of day; in -1.25 the whole part -1
    // names 29 December and 0.25 counts forward to 06:00.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0},     {1900, 1, 1, 0, 0, 0, 2},       {2004, 8, 1, 0, 0, 0, 38200},
        {2000, 2, 29, 12, 0, 0, 36585.5}, {1899, 12, 29, 6, 0, 0, -1.25},
    };
    for (const auto& c : cases) {
        const vb::Date date = vb::Date::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_DOUBLE_EQ(date.serial, c.serial);
        int y, mo, d, h, mi, s;
        date.toParts(y, mo, d, h, mi, s);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s}));
    }
    EXPECT_EQ(Variant("2004-08-01").toDate(), vb::Date::fromParts(2004, 8, 1));
    EXPECT_EQ(Variant("8/1/2004 3:04:05 PM").toDate(), vb::Date::fromParts(2004, 8, 1, 15, 4, 5));
}

// The calendar runs from 1 January 100 to 31 December 9999; a conversion to a date beyond it
// raises 6 "Overflow", however the value was made, and never computes with it.
TEST(Variant, DatesBeyondTheCalendarOverflow) {
    EXPECT_DOUBLE_EQ(vb::Date::fromParts(100, 1, 1).serial, vb::Date::kFirstDay);
    EXPECT_DOUBLE_EQ(vb::Date::fromParts(9999, 12, 31).serial, vb::Date::kLastDay);

    struct InCalendar {
        Variant value;
        const char* text;
    };
    // kFirstDay - 0.75 still falls on 1/1/100, at 18:00, because the whole part names the day and
    // the fraction counts forward from it, as with -1.25 above.
    const InCalendar edges[] = {
        {Variant(vb::Date::kLastDay + 0.5), "12/31/9999 12:00:00 PM"},
        {Variant(vb::Date::kFirstDay), "1/1/100"},
        {Variant(vb::Date::kFirstDay - 0.75), "1/1/100 6:00:00 PM"},
        {Variant("12/31/9999"), "12/31/9999"},
    };
    for (const auto& c : edges) EXPECT_EQ(Variant(c.value.toDate()).toString(), c.text) << c.text;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // One day past either end, huge values, NaN, infinity, text read as a serial ("3e6"), a
    // year-99 date and Dates built directly from such serials must all overflow.
    const Variant beyond[] = {
        Variant(vb::Date::kLastDay + 1),  Variant(vb::Date::kFirstDay - 1), Variant(1e300), Variant(-1e300),
        Variant(nan),                     Variant(infinity),               Variant("3e6"), Variant("0099-12-31"),
        Variant(vb::Date{1e300}),         Variant(vb::Date{-1e300}),        Variant(vb::Date{nan}),
    };
    for (const auto& value : beyond) {
        // A Date's text would itself overflow here, so the trace names only its type.
        SCOPED_TRACE(value.type() == vb::VarType::Date ? "a Date" : value.text());
        expectVbError(vb::err::Overflow, [&] { (void)value.toDate(); }, "", "Overflow");
    }
    // A Date made beyond the calendar cannot be taken apart or shown either.
    for (const double serial : {1e300, -1e300, vb::Date::kLastDay + 1, nan, infinity}) {
        int y, mo, d, h, mi, s;
        expectVbError(vb::err::Overflow, [&] { vb::Date{serial}.toParts(y, mo, d, h, mi, s); });
        expectVbError(vb::err::Overflow, [&] { (void)Variant(vb::Date{serial}).toString(); });
    }
}

}  // namespace
