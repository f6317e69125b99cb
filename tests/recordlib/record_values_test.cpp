// A record's compact values: every value reads back as it was set, whatever was there before
// and however often a column's text is replaced (the texts share one block that is compacted).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.hpp"
#include "record_values.hpp"

namespace {

using tessadeck::frame::RecordValues;

struct ValueCase {
    const char* name;
    vb::Variant value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

std::vector<ValueCase> valueCases() {
    return {
        {"Empty", vb::Variant()},
        {"Null", vb::Variant(vb::Null)},
        {"EmptyText", vb::Variant("")},
        {"ShortText", vb::Variant("Café")},
        {"LongText", vb::Variant(std::string(5000, 'x') + "\r\n\0end")},
        {"TextWithNul", vb::Variant(std::string("a\0b", 3))},
        {"Integer", vb::Variant(int16_t{-32768})},
        {"Long", vb::Variant(int32_t{2147483647})},
        {"Double", vb::Variant(-0.1)},
        {"Date", vb::Variant(vb::Date{45000.75})},
        {"True", vb::Variant(true)},
        {"False", vb::Variant(false)},
        {"MissingArgument", vb::Variant(vb::Missing)},
    };
}

class EachValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EachValue, ReadsBackWithItsTypeOverAnyEarlierValueOfItsColumn) {
    const vb::Variant& value = GetParam().value;
    for (const ValueCase& before : valueCases()) {
        RecordValues values(3);
        values.set(1, before.value);
        values.set(1, value);
        EXPECT_EQ(values.get(1), value) << "over " << before.name;
        EXPECT_EQ(values.get(1).type(), value.type()) << "over " << before.name;
        EXPECT_EQ(values.isEmpty(1), value.isEmpty());
        EXPECT_TRUE(values.get(0).isEmpty()) << "a neighbour stays Empty";
        EXPECT_TRUE(values.get(2).isEmpty()) << "a neighbour stays Empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, EachValue, ::testing::ValuesIn(valueCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordValues, TextsReplacedManyTimesKeepEveryColumnRight) {
    // Growing, shrinking and retyped texts in many columns: the unused text is dropped from time
    // to time, which moves every text; each column must still read its own.
    RecordValues values(40);
    std::vector<vb::Variant> expected(40);
    for (int round = 0; round < 300; ++round) {
        for (size_t column = 0; column < expected.size(); ++column) {
            if ((column + round) % 3 == 0) continue;
            const size_t length = (column * 7 + round * 13) % 90;
            vb::Variant value = (column + round) % 11 == 0
                                    ? vb::Variant(int32_t(round))
                                    : vb::Variant(std::to_string(column) + ":" + std::string(length, char('a' + round % 26)));
            values.set(column, value);
            expected[column] = std::move(value);
        }
        for (size_t column = 0; column < expected.size(); ++column)
            ASSERT_EQ(values.get(column), expected[column]) << "column " << column << " after round " << round;
    }
}

}  // namespace
