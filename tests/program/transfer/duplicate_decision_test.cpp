// The export's decision for a card once its duplicate search is done, row by row of the
// decision table: every combination of a duplicate found or not, the three rules and an active
// or inactive card. Together with the whole transfers (which show the decision carried out in
// the store), this pins which item is saved and which counters move.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "transfer/duplicate_decision.hpp"

namespace transfertest {
namespace {

using transfer::decideDuplicate;
using transfer::DuplicateDecision;
using transfer::DuplicateRule;
using transfer::SavedItem;

constexpr DuplicateRule Replace = DuplicateRule::Replace;
constexpr DuplicateRule Allow = DuplicateRule::Allow;
constexpr DuplicateRule Reject = DuplicateRule::Reject;

struct Row {
    bool found;
    DuplicateRule rule;
    bool active;
    DuplicateDecision expected;  // file as company, map onto duplicate, save, transferred, updated, rejected
};

// "DuplicateReplaceActive", "NoDuplicateRejectInactive" ...
std::string nameOf(const Row& r) {
    return std::string(r.found ? "Duplicate" : "NoDuplicate") +
           (r.rule == Replace ? "Replace" : r.rule == Allow ? "Allow" : "Reject") + (r.active ? "Active" : "Inactive");
}
void PrintTo(const Row& r, std::ostream* os) { *os << nameOf(r); }

// Decision fields in table order: fileAsCompany, mapOntoDuplicate, save, transferred, updated,
// rejected.
constexpr DuplicateDecision decision(bool fileAs, bool map, SavedItem save, bool transferred, bool updated,
                                     bool rejected) {
    return {fileAs, map, save, transferred, updated, rejected};
}

class DuplicateDecisionTable : public ::testing::TestWithParam<Row> {};

TEST_P(DuplicateDecisionTable, SavesMapsAndCountsAsTheTableSays) {
    const Row& r = GetParam();
    const DuplicateDecision d = decideDuplicate(r.found, r.rule, r.active);
    EXPECT_EQ(d.fileAsCompany, r.expected.fileAsCompany);
    EXPECT_EQ(d.mapOntoDuplicate, r.expected.mapOntoDuplicate);
    EXPECT_EQ(d.save, r.expected.save);
    EXPECT_EQ(d.transferred, r.expected.transferred);
    EXPECT_EQ(d.updated, r.expected.updated);
    EXPECT_EQ(d.rejected, r.expected.rejected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCase, DuplicateDecisionTable,
    ::testing::Values(
        // No duplicate: the new item is the card's contact, whatever the rule; saved when active.
        Row{false, Replace, true, decision(true, false, SavedItem::NewItem, true, false, false)},
        Row{false, Allow, true, decision(true, false, SavedItem::NewItem, true, false, false)},
        Row{false, Reject, true, decision(true, false, SavedItem::NewItem, true, false, false)},
        Row{false, Replace, false, decision(true, false, SavedItem::Nothing, false, false, false)},
        Row{false, Allow, false, decision(true, false, SavedItem::Nothing, false, false, false)},
        Row{false, Reject, false, decision(true, false, SavedItem::Nothing, false, false, false)},
        // Replace: the card is mapped onto the duplicate and counted as updated either way.
        Row{true, Replace, true, decision(false, true, SavedItem::Duplicate, true, true, false)},
        Row{true, Replace, false, decision(false, true, SavedItem::Nothing, false, true, true)},
        // Allow: a second contact beside the duplicate, only for an active card.
        Row{true, Allow, true, decision(false, false, SavedItem::NewItem, true, false, false)},
        Row{true, Allow, false, decision(false, false, SavedItem::Nothing, false, false, true)},
        // Reject: nothing is saved and the duplicate is not touched.
        Row{true, Reject, true, decision(false, false, SavedItem::Nothing, false, false, true)},
        Row{true, Reject, false, decision(false, false, SavedItem::Nothing, false, false, true)}),
    [](const auto& info) { return nameOf(info.param); });

// The rule is its decimal text read as a number: 2 replaces, 0 rejects, anything else allows.
TEST(DuplicateRuleOf, TwoReplacesZeroRejectsAnyOtherNumberAllows) {
    const std::pair<double, DuplicateRule> cases[] = {{2, Replace}, {2.0, Replace}, {0, Reject}, {-0.0, Reject},
                                                      {1, Allow},   {3, Allow},     {-2, Allow}, {2.5, Allow}};
    for (const auto& [number, rule] : cases) EXPECT_EQ(transfer::duplicateRuleOf(number), rule) << number;
}

}  // namespace
}  // namespace transfertest
