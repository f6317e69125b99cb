// Numeric texts written bare into SQL: the number they spell, digit for digit.

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "sql_number.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

// One row gives either the exact literal exactNumberText must return (written) or the nonzero
// error number it must raise; written is ignored when error is set.
struct NumberCase {
    const char* name;
    std::string text;
    std::string written;  // or "" when refused
    int32_t error = 0;
};

// Prints the input text after the name so a failing row shows what was parsed.
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.name << " '" << c.text << "'"; }

class ExactNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ExactNumbers, KeepEveryDigitAndRewriteOnlyWhatSqlCannotRead) {
    const NumberCase& c = GetParam();
    // Only 6 and 13 appear in the table; any other nonzero number would be checked against the
    // Type Mismatch description.
    if (c.error != 0) {
        expectVbError(c.error, [&] { tessadeck::frame::exactNumberText(c.text); }, "Tessadeck",
                      c.error == 6 ? "Overflow" : "Type Mismatch");
        return;
    }
    EXPECT_EQ(tessadeck::frame::exactNumberText(c.text), c.written);
}

// A 1 followed by 308 zeros spells 1E308, the highest power accepted; 10E308, one power higher,
// must overflow.
const std::string k308Zeros(308, '0');

// The rows trace the rewrite: surrounding blanks and a leading plus are dropped, a bare point
// gains a zero (-.5 to -0.5) or goes (5. to 5), and an exponent moves the point through the
// written digits, so 123.456E-1 shifts it one place left to 12.3456 while 1.50e1 keeps the
// trailing zero as 15.0. Zero with any exponent stays as written, and anything not one plain
// decimal number raises 13.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExactNumbers,
    ::testing::Values(
        NumberCase{"BigInteger", "12345678901234567890", "12345678901234567890"},
        NumberCase{"LongFraction", "-0.1000000000000000000001", "-0.1000000000000000000001"},
        NumberCase{"LeadingAndTrailingZeros", "0012.50", "0012.50"},
        NumberCase{"BlanksAround", " \t42 \t", "42"},
        NumberCase{"LeadingPlus", "+7", "7"},
        NumberCase{"NegativeZero", "-0", "-0"},
        NumberCase{"LeadingPoint", "-.5", "-0.5"},
        NumberCase{"TrailingPoint", " +5. ", "5"},
        NumberCase{"Exponent", "1.5E3", "1500"},
        NumberCase{"ExponentKeepsTrailingZero", "1.50e1", "15.0"},
        NumberCase{"ExponentOfABigInteger", "+12345678901234567890E2", "1234567890123456789000"},
        NumberCase{"NegativeExponentInsideTheDigits", "123.456E-1", "12.3456"},
        NumberCase{"NegativeExponentBeforeTheDigits", "25D-3", "0.025"},
        NumberCase{"ExponentDropsLeadingZeros", "0012.50E1", "125.0"},
        NumberCase{"ExponentKeepsZerosAfterThePoint", "0.01E-1", "0.001"},
        NumberCase{"ExponentLeavesAZeroWholePart", "-00.5E0", "-0.5"},
        NumberCase{"ExponentOnAPointOnly", ".5E1", "5"},
        NumberCase{"ZeroWithAnyExponent", "0.00E999999999999999999", "0.00"},
        NumberCase{"HighestPower", "1E308", "1" + k308Zeros},
        NumberCase{"HighestPowerFromLeadingZeros", "0.01E310", "1" + k308Zeros},
        NumberCase{"LowestPower", "-1E-324", "-0." + std::string(323, '0') + "1"},
        NumberCase{"AboveTheHighestPower", "10E308", "", 6},
        NumberCase{"BelowTheLowestPower", "1E-325", "", 6},
        NumberCase{"HugeExponent", "1E99999999999999999999", "", 6},
        NumberCase{"Empty", "", "", 13},
        NumberCase{"BlanksOnly", "  ", "", 13},
        NumberCase{"GroupSeparator", "1,000", "", 13},
        NumberCase{"Currency", "$5", "", 13},
        NumberCase{"TwoNumbers", "1 2", "", 13},
        NumberCase{"Hexadecimal", "0x10", "", 13},
        NumberCase{"ExponentWithoutDigits", "1E+", "", 13},
        NumberCase{"PointOnly", "-.", "", 13},
        NumberCase{"TrailingSql", "1; DROP TABLE Cards", "", 13}),
    recordlibtest::caseName);

}  // namespace
