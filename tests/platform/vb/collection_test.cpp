#include <gtest/gtest.h>

#include "vb/collection.hpp"
#include "vb/error.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

TEST(Collection, PositionsAreOneBasedAndKeysIgnoreCase) {
    vb::Collection c;
    c.Add("first", std::string("Key1"));
    c.Add("no key");
    c.Add("third", std::string("ÄBC"));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1).toString(), "first");
    EXPECT_EQ(c.Item(2).toString(), "no key");
    EXPECT_EQ(c.Item(vb::Variant(3.0)).toString(), "third");
    EXPECT_EQ(c.Item(std::string("KEY1")).toString(), "first");
    EXPECT_EQ(c.Item(std::string("äbc")).toString(), "third");
}

TEST(Collection, Errors) {
    vb::Collection c;
    c.Add(1, std::string("a"));
    struct Case {
        vb::Variant index;
        int32_t number;
    };
    const Case cases[] = {{vb::Variant(0), 9}, {vb::Variant(2), 9}, {vb::Variant(-1), 9}, {vb::Variant("b"), 5}};
    for (const auto& k : cases) {
        expectVbError(k.number, [&] { (void)c.Item(k.index); });
        expectVbError(k.number, [&] { c.Remove(k.index); });
    }
    expectVbError(457, [&] { c.Add(2, std::string("A")); });
    EXPECT_EQ(c.Count(), 1);  // a refused add holds nothing
}

TEST(Collection, RemoveKeepsKeysPointingAtTheirItems) {
    vb::Collection c;
    for (int i = 1; i <= 4; ++i) c.Add(i * 10, std::to_string(i));
    c.Remove(vb::Variant(2));
    c.Remove(vb::Variant("4"));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(std::string("3")).toLong(), 30);
    EXPECT_EQ(c.Item(2).toLong(), 30);
    c.Add(50, std::string("2"));  // a removed key can be used again
    EXPECT_EQ(c.Item(std::string("2")).toLong(), 50);
}

TEST(Collection, EnumerationIsASnapshotInOrderOfAdding) {
    vb::Collection c;
    for (int i = 1; i <= 3; ++i) c.Add(i);
    std::vector<vb::Variant> walked;
    for (const auto& item : c.Items()) {
        walked.push_back(item);
        c.Clear();  // a change during the walk, as a yield might cause
        c.Add(99);
    }
    EXPECT_EQ(walked, (std::vector<vb::Variant>{1, 2, 3}));
}

}  // namespace
