/*
 * Exercises a keyed collection whose positions count from 1 and whose keys match ignoring letter
 * case, non-ASCII letters included. Positions outside 1..Count raise 9, keys not held raise 5, and
 * an add whose key is already held raises 457 and adds nothing. A Variant holding a number is read
 * as a position and one holding text as a key. A seeded random run checks every position and key
 * against a plain list after each add or removal. Items() is a snapshot that later changes to the
 * collection leave untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vb/collection.hpp"
#include "vb/error.hpp"
#include "vb_error_matchers.hpp"

namespace {

using testenv::expectVbError;

// Item takes a plain int, a Variant holding a double or a string key; "äbc" finding "ÄBC" shows
// the folding reaches beyond ASCII.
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
    // With one item, position 0, position 2 (one past Count) and -1 each raise 9, while the
    // unknown key "b" raises 5; Item and Remove must agree on every case.
    const Case cases[] = {{vb::Variant(0), 9}, {vb::Variant(2), 9}, {vb::Variant(-1), 9}, {vb::Variant("b"), 5}};
    for (const auto& k : cases) {
        expectVbError(k.number, [&] { (void)c.Item(k.index); });
        expectVbError(k.number, [&] { c.Remove(k.index); });
    }
    // "A" clashes with the held "a" because case is ignored.
    expectVbError(457, [&] { c.Add(2, std::string("A")); });
    EXPECT_EQ(c.Count(), 1);  // a refused add holds nothing
}

// Items 10..40 under keys "1".."4": removing position 2 (20) moves 30 to position 2 while key "3"
// still reaches it, and removing key "4" leaves 10 and 30.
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

// A long run of adds (keyed and not), removals by position and by key and refused adds, checked
// after every step against a plain list of (key, item) pairs searched from the front.
TEST(Collection, KeysFollowTheirItemsThroughAddsAndRemovals) {
    struct Held {
        std::string foldedKey;  // "" for an item without a key
        int32_t item;
    };
    std::vector<Held> model;
    vb::Collection c;
    // Multiples of 3 get the long form (keyOf(9) is "KEY-with-a-long-tail-9") and the rest the
    // short one (keyOf(7) is "Key7"), so keys of both lengths meet.
    const auto keyOf = [](int n) { return (n % 3 ? "Key" : "KEY-with-a-long-tail-") + std::to_string(n); };
    // The keys are ASCII, so folding A-Z alone gives the form used for every later lookup.
    const auto fold = [](std::string k) {
        for (char& ch : k) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
        return k;
    };
    uint32_t seed = 12345;
    // A fixed-seed linear congruential step, so every run takes the same 600 steps; the comma
    // expression stores the new seed and yields a value in 0..999.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int step = 0; step < 600; ++step) {
        const uint32_t roll = next();
        // About 45% adds, 30% removals by position, 25% by key; an empty model forces an add so
        // that next() % model.size() never divides by zero.
        if (roll < 450 || model.empty()) {
            const int n = static_cast<int>(next() % 200);
            // Every n divisible by 4 is added without a key, about a quarter of adds.
            const bool keyed = n % 4 != 0;
            const std::string folded = keyed ? fold(keyOf(n)) : "";
            const bool held = keyed && std::any_of(model.begin(), model.end(), [&](const Held& h) { return h.foldedKey == folded; });
            if (held) {
                expectVbError(457, [&] { c.Add(step, keyOf(n)); });
            } else if (keyed) {
                // Odd n add the mixed-case key and even n the folded one, while lookups use only
                // the folded form, so both spellings must find the item.
                c.Add(step, n % 2 ? keyOf(n) : fold(keyOf(n)));
                model.push_back({folded, step});
            } else {
                c.Add(step);
                model.push_back({"", step});
            }
        } else if (roll < 750) {
            // pos is 0-based in the model; +1 turns it into the collection's position.
            const size_t pos = next() % model.size();
            c.Remove(vb::Variant(static_cast<int32_t>(pos + 1)));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(pos));
        } else {
            const std::string folded = fold(keyOf(static_cast<int>(next() % 200)));
            const auto it = std::find_if(model.begin(), model.end(), [&](const Held& h) { return h.foldedKey == folded; });
            if (it == model.end()) {
                // A key not held must raise 5 on Remove and be reported absent by Contains.
                expectVbError(5, [&] { c.Remove(vb::Variant(folded)); });
                EXPECT_FALSE(c.Contains(folded));
            } else {
                EXPECT_EQ(c.Item(folded).toLong(), it->item);
                c.Remove(vb::Variant(folded));
                model.erase(it);
            }
        }
        // ASSERT stops at the first divergence, so the step number printed points at the operation
        // that broke the match.
        ASSERT_EQ(c.Count(), static_cast<int32_t>(model.size())) << "step " << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(c.Item(static_cast<int32_t>(i + 1)).toLong(), model[i].item) << "step " << step;
            if (!model[i].foldedKey.empty()) {
                ASSERT_EQ(c.Item(model[i].foldedKey).toLong(), model[i].item) << "step " << step;
                ASSERT_TRUE(c.Contains(model[i].foldedKey));
            }
        }
    }
}

// AddKeyed is Add with a key: the same keys clash (letter case ignored, ASCII or not, the empty
// key too), across the two, and after Clear every key is free again.
TEST(Collection, AddKeyedClashesExactlyAsAddWithAKey) {
    struct Case {
        const char* held;
        const char* added;
        bool clashes;
    };
    // "Key10" does not clash with "key1", two empty keys do clash, "Äbc" and "Abc" differ because
    // Ä never folds to A, and a trailing blank makes a different key.
    const Case cases[] = {
        {"Key1", "KEY1", true},   {"key1", "Key10", false}, {"", "", true},          {"ÄBC", "äbc", true},
        {"Äbc", "Abc", false},    {"a-b", "A-B", true},  {"12345", "12345 ", false},
    };
    for (const Case& k : cases) {
        // The held key goes in through Add in one pass and AddKeyed in the other, and the added
        // key is tried through both, so clashes must hold across the two methods.
        for (const bool keyedFirst : {false, true}) {
            vb::Collection c;
            c.Add("unkeyed");
            if (keyedFirst) c.AddKeyed("held", k.held);
            else c.Add("held", std::string(k.held));
            // The second round runs after Clear and re-adding, so the same clashes must recur once
            // every key has been freed.
            for (int round = 0; round < 2; ++round) {
                if (k.clashes) {
                    expectVbError(457, [&] { c.AddKeyed("added", k.added); });
                    expectVbError(457, [&] { c.Add("added", std::string(k.added)); });
                    EXPECT_EQ(c.Count(), 2) << k.held << " / " << k.added;
                } else {
                    c.AddKeyed("added", k.added);
                    EXPECT_EQ(c.Item(std::string(k.added)).toString(), "added") << k.held << " / " << k.added;
                    EXPECT_EQ(c.Item(std::string(k.held)).toString(), "held") << k.held << " / " << k.added;
                    EXPECT_EQ(c.Count(), 3);
                }
                c.Clear();
                EXPECT_FALSE(c.Contains(k.held));
                c.Add("unkeyed");
                c.AddKeyed("held", k.held);
            }
        }
    }
}

TEST(Collection, EnumerationIsASnapshotInOrderOfAdding) {
    vb::Collection c;
    for (int i = 1; i <= 3; ++i) c.Add(i);
    std::vector<vb::Variant> walked;
    // Clearing and adding 99 inside the loop must not reach the walk, which still yields 1, 2, 3.
    for (const auto& item : c.Items()) {
        walked.push_back(item);
        c.Clear();  // a change during the walk, as a yield might cause
        c.Add(99);
    }
    EXPECT_EQ(walked, (std::vector<vb::Variant>{1, 2, 3}));
}

}  // namespace
