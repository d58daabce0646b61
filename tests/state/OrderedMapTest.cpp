/*
 * Pins down the observable behaviour of OrderedMap: the order in which entries are walked, which
 * freed place a new key takes, the modification count, the size of the bucket table and the
 * restoring of a saved form. Small tables of cases cover single rules, and a seeded random run
 * compares the map with a simple model built from a vector of slots and a stack of freed ones.
 * Walk order, version and table size are tested as exact values because Restore takes the last two
 * as input and rebuilds the first from the pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "state/OrderedMap.h"

namespace Tarnwick {
namespace {

// Copies the keys in walk order, so a test can compare the whole order in one expectation.
std::vector<int> Keys(const OrderedMap<int, std::string>& map) {
    std::vector<int> keys;
    for (auto& [k, v] : map) keys.push_back(k);
    return keys;
}

TEST(OrderedMap, WalksEntriesInInsertionOrder) {
    OrderedMap<int, std::string> map;
    for (int k : {5, 1, 9, 3}) map.Set(k, "v" + std::to_string(k));
    EXPECT_EQ(Keys(map), (std::vector<int>{5, 1, 9, 3}));
    EXPECT_EQ(map.Count(), 4);
    ASSERT_NE(map.Find(9), nullptr);
    EXPECT_EQ(*map.Find(9), "v9");
    EXPECT_EQ(map.Find(7), nullptr);
}

// Set overwrites a present key without moving it, while Add refuses a present key and leaves the
// old value.
TEST(OrderedMap, ReplacingAValueKeepsItsPlace) {
    OrderedMap<int, std::string> map;
    for (int k : {5, 1, 9}) map.Set(k, "a");
    map.Set(5, "b");
    EXPECT_EQ(Keys(map), (std::vector<int>{5, 1, 9}));
    EXPECT_EQ(map.Get(5), "b");
    EXPECT_FALSE(map.Add(1, "c"));
    EXPECT_EQ(map.Get(1), "a");
}

// Each row: keys added, keys removed, keys added afterwards, expected walk.
struct OrderCase {
    const char* name;
    std::vector<int> first, removed, then, expected;
    // GoogleTest prints a parameter through this function when a case fails, which gives the name
    // instead of a dump of bytes.
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class OrderedMapOrder : public ::testing::TestWithParam<OrderCase> {};

// Freed places work as a stack. In "two_holes_newest_first" 2 goes and then 4, so 7 takes the
// place of 4 and 8 that of 2, giving 1, 8, 3, 7. Once no hole is left, new keys go to the end.
TEST_P(OrderedMapOrder, NewKeysTakeThePlaceOfTheMostRecentlyRemovedEntry) {
    const OrderCase& c = GetParam();
    OrderedMap<int, std::string> map;
    for (int k : c.first) map.Set(k, "x");
    for (int k : c.removed) EXPECT_TRUE(map.Remove(k));
    for (int k : c.then) map.Set(k, "y");
    EXPECT_EQ(Keys(map), c.expected);
    for (int k : c.expected) EXPECT_TRUE(map.Contains(k)) << k;
    for (int k : c.removed) {
        // A removed key may be among those added again, as in "removed_key_back", so its absence
        // is expected only when the expected walk lacks it.
        bool back = std::find(c.expected.begin(), c.expected.end(), k) != c.expected.end();
        EXPECT_EQ(map.Contains(k), back) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderedMapOrder,
    ::testing::Values(OrderCase{"one_hole", {1, 2, 3, 4}, {2}, {7}, {1, 7, 3, 4}},
                      OrderCase{"two_holes_newest_first", {1, 2, 3, 4}, {2, 4}, {7, 8}, {1, 8, 3, 7}},
                      OrderCase{"holes_then_end", {1, 2, 3}, {1}, {7, 8, 9}, {7, 2, 3, 8, 9}},
                      OrderCase{"removed_key_back", {1, 2, 3}, {2}, {2}, {1, 2, 3}},
                      OrderCase{"all_removed", {1, 2, 3}, {1, 2, 3}, {4, 5}, {5, 4}},
                      OrderCase{"growth_keeps_order",
                                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                {3},
                                {20, 21},
                                {1, 2, 20, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderedMap, CountsEveryAddReplaceAndRemove) {
    OrderedMap<std::string, int> map;
    EXPECT_EQ(map.Version(), 0);
    map.Set("a", 1);    // add
    map.Set("a", 2);    // replace
    map.Add("b", 3);    // add
    map.Add("b", 4);    // refused: no change
    map.Remove("a");    // remove
    map.Remove("zzz");  // nothing there: no change
    // The four changes are two adds, one replace and one remove; the refused Add and the Remove of
    // a missing key do not count.
    EXPECT_EQ(map.Version(), 4);
    map.Clear();
    EXPECT_EQ(map.Version(), 5);
    OrderedMap<std::string, int> never;
    never.Clear();  // nothing to clear: no change
    EXPECT_EQ(never.Version(), 0);
}

// A save's keys are added from views into its bytes: the map must own its text, and a key by
// view is the same key as its text.
TEST(OrderedMap, AKeyAddedFromAViewIsOwnedAndIsTheSameKeyAsItsText) {
    OrderedMap<std::string, int> map;
    std::string bytes = "apple pear";
    EXPECT_TRUE(map.Add(std::string_view(bytes).substr(0, 5), 1));
    EXPECT_TRUE(map.Add(std::string_view(bytes).substr(6), 2));
    // Overwrites the text the views pointed into. A map that had kept the views would now hold
    // keys made of x and would accept "apple" a second time.
    bytes.assign(bytes.size(), 'x');  // the bytes read are gone
    EXPECT_FALSE(map.Add(std::string_view("apple"), 3));
    EXPECT_FALSE(map.Add(std::string("pear"), 4));
    EXPECT_EQ(map.Version(), 2);
    ASSERT_NE(map.Find("apple"), nullptr);
    EXPECT_EQ(*map.Find("apple"), 1);
    std::vector<std::string> keys;
    for (const auto& [k, v] : map) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"apple", "pear"}));
}

TEST(OrderedMap, BucketTableIsAbsentUntilTheFirstEntryThenAPrimeAtLeastTheCapacity) {
    OrderedMap<int, int> map;
    EXPECT_EQ(map.HashSize(), 0);
    map.Set(1, 1);
    EXPECT_EQ(map.HashSize(), 3);
    // Collects each new table size once, so the growth steps can be compared as a list: 3 holds
    // until the fourth key needs more room, and each later size is more than double the one
    // before.
    std::vector<int> sizes{3};
    for (int k = 2; k <= 40; ++k) {
        map.Set(k, k);
        EXPECT_GE(map.HashSize(), map.Count());
        if (map.HashSize() != sizes.back()) sizes.push_back(map.HashSize());
    }
    EXPECT_EQ(sizes, (std::vector<int>{3, 7, 17, 37, 89}));
    map.Remove(1);
    map.Clear();
    EXPECT_EQ(map.HashSize(), 89);  // clearing keeps the table
    EXPECT_TRUE(map.Empty());
}

TEST(OrderedMap, RestoresItsSavedFormWithOrderVersionAndTableSize) {
    OrderedMap<int, std::string> map;
    // The arguments are the version, the table size and the pairs. The version has to come out as
    // 42, not as the 3 that adding three pairs would count.
    ASSERT_TRUE(map.Restore(42, 7, {{4, "d"}, {2, "b"}, {9, "i"}}));
    EXPECT_EQ(Keys(map), (std::vector<int>{4, 2, 9}));
    EXPECT_EQ(map.Version(), 42);
    EXPECT_EQ(map.HashSize(), 7);
    EXPECT_EQ(map.Get(2), "b");

    OrderedMap<int, std::string> never;
    ASSERT_TRUE(never.Restore(0, 0, {}));
    EXPECT_EQ(never.HashSize(), 0);
}

TEST(OrderedMap, RefusesASavedFormThatCannotBeRight) {
    OrderedMap<int, std::string> map;
    EXPECT_FALSE(map.Restore(1, 0, {{1, "a"}}));            // pairs without a table
    EXPECT_FALSE(map.Restore(1, -3, {}));                   // negative size
    EXPECT_FALSE(map.Restore(1, 1 << 30, {}));              // absurd size
    EXPECT_FALSE(map.Restore(1, 3, {{1, "a"}, {1, "b"}}));  // a key twice
    // A refused Restore leaves no entries behind, not even the first pair of the list whose second
    // key was a repeat.
    EXPECT_TRUE(map.Empty());
    // A table smaller than the pairs just grows.
    EXPECT_TRUE(map.Restore(1, 3, {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}}));
    EXPECT_EQ(Keys(map), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Against a plain model of the same rules (slots in order, a freed slot reused newest first),
// under a seeded mix of adds, replaces and removes that grows the table many times: every
// lookup, the walk order and the counters must agree.
template <typename K>
void ExpectSameAsModel(const std::vector<K>& keys, unsigned seed) {
    // The model keeps one optional per slot, so a removed entry leaves a hole that later slots do
    // not close, and freed lists the holes with the newest at the back. The key list must not be
    // empty, because its size is the divisor in the draw.
    OrderedMap<K, int> map;
    std::vector<std::optional<std::pair<K, int>>> slots;
    std::vector<size_t> freed;
    int version = 0;
    std::mt19937 random(seed);
    for (int step = 0; step < 6000; ++step) {
        const K& key = keys[random() % keys.size()];
        // The place is looked up in the model before either side changes, so both branches can
        // tell a present key from an absent one.
        auto at = std::find_if(slots.begin(), slots.end(), [&](auto& s) { return s && s->first == key; });
        if (random() % 3 == 0) {
            const bool there = at != slots.end();
            ASSERT_EQ(map.Remove(key), there) << step;
            if (there) {
                at->reset();
                freed.push_back(static_cast<size_t>(at - slots.begin()));
                ++version;
            }
        } else {
            // Set counts as a change whether it adds or replaces, so the model's version rises
            // before the cases are told apart.
            map.Set(key, step);
            ++version;
            if (at != slots.end()) {
                (*at)->second = step;
            } else if (!freed.empty()) {
                // Taking the hole from the back of freed is what reproduces the newest-first rule;
                // the front would give another walk order.
                slots[freed.back()].emplace(key, step);
                freed.pop_back();
            } else {
                slots.emplace_back(std::in_place, key, step);
            }
        }
        // The full comparison looks up each key in a list and is slow, so it runs at every 500th
        // step and once more at the last, 5999.
        if (step % 500 == 0 || step == 5999) {
            std::vector<std::pair<K, int>> walked, expected;
            for (auto& [k, v] : map) walked.emplace_back(k, v);
            for (auto& s : slots)
                if (s) expected.push_back(*s);
            ASSERT_EQ(walked, expected) << "step " << step;
            for (const K& k : keys) {
                auto e =
                    std::find_if(expected.begin(), expected.end(), [&](auto& p) { return p.first == k; });
                const int* v = map.Find(k);
                ASSERT_EQ(v != nullptr, e != expected.end()) << "step " << step;
                if (v) {
                    EXPECT_EQ(*v, e->second);
                }
            }
            EXPECT_EQ(map.Count(), static_cast<int>(expected.size()));
            EXPECT_EQ(map.Version(), version);
            // The table has to cover all slots ever opened, holes included, and not just the
            // entries now present.
            EXPECT_GE(map.HashSize(), static_cast<int>(slots.size()));
        }
    }
}

TEST(OrderedMap, AgreesWithAPlainModelUnderManyChanges) {
    std::vector<int> ints;
    // Multiples of 1024 have ten zero low bits, so a hash that used only those bits would put all
    // the keys into one bucket.
    for (int i = 0; i < 700; ++i) ints.push_back(i * 1024);  // keys alike in their low bits
    ExpectSameAsModel(ints, 1);
    std::vector<std::string> texts;
    for (int i = 0; i < 700; ++i)
        texts.push_back("uid" + std::to_string(i) + (i % 3 ? "" : "_with_a_longer_tail"));
    ExpectSameAsModel(texts, 2);
    // Only the addresses are used as keys. A static array gives 300 distinct ones that stay valid
    // for the whole run.
    static int objects[300];
    std::vector<const int*> pointers;
    for (const int& o : objects) pointers.push_back(&o);
    ExpectSameAsModel(pointers, 3);
}

TEST(OrderedMap, CanBeChangedWhileItIsWalked) {
    OrderedMap<int, std::string> map;
    for (int k = 0; k < 3; ++k) map.Set(k, "x");
    int seen = 0;
    for (auto& [k, v] : map) {
        ++seen;
        // The key is read before the map changes: growing may move the entries, so k and v must
        // not be used after this block. Clear then leaves nothing to walk, and the loop has to
        // stop after one round.
        if (k == 0) {
            for (int n = 10; n < 20; ++n) map.Set(n, "y");  // grows the table
            map.Clear();
        }
    }
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace Tarnwick
