/*
 * Exercises how ids are made, how they key values in the player record, and how objects are found
 * by id. The tests place components in a headless world, then look at two pieces of static state:
 * the registry UniqueID::dict_id and the current PlayerData. An id enters the registry as the
 * component is attached, and the key used then, not the current unique_id, is what removal erases.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

class UniqueIds : public ::testing::Test {
protected:
    // Both statics outlive a single test, so they are reset on the way in and again on the way
    // out; otherwise ids registered by one test would be found by the next.
    UniqueIds() {
        UniqueID::dict_id.clear();
        PlayerData::player_data = std::make_shared<PlayerData>("player");
    }
    ~UniqueIds() override {
        PlayerData::player_data.reset();
        UniqueID::dict_id.clear();
    }
    // A placed object whose id is set before its creation step, as a scene load does.
    UniqueID* Placed(const std::string& name, const std::string& id) {
        SceneObject* o = world.GetScene().CreateObject(name);
        auto c = std::make_unique<UniqueID>();
        // The id has to be in place before AttachComponent runs, since an id assigned afterwards
        // does not reach the registry.
        c->unique_id = id;
        return static_cast<UniqueID*>(o->AttachComponent(std::move(c), true));
    }
    TestWorld world;
};

TEST_F(UniqueIds, GeneratedIdsHaveElevenToSixteenCharactersOfTheAlphabetAndUseThemAll) {
    const std::string_view alphabet = UniqueID::kAlphabet;
    ASSERT_EQ(alphabet.size(), 62u);
    std::set<size_t> lengths;
    std::set<char> seen;
    // At least 11 characters per id gives 22,000 or more draws, about 350 for each of the 62
    // characters if they are evenly spread, so a missing character or length is very unlikely to
    // be chance.
    for (int i = 0; i < 2000; ++i) {
        std::string id = UniqueID::GenerateUniqueID();
        ASSERT_GE(id.size(), 11u);
        ASSERT_LE(id.size(), 16u);
        lengths.insert(id.size());
        for (char c : id) {
            ASSERT_NE(alphabet.find(c), std::string_view::npos) << id;
            seen.insert(c);
        }
    }
    // Lengths 11 to 16 inclusive make six.
    EXPECT_EQ(lengths.size(), 6u);
    EXPECT_EQ(seen.size(), 62u);
}

TEST_F(UniqueIds, GeneratedIdsFollowTheSharedRandomSource) {
    Random::Seed(99);
    std::string a = UniqueID::GenerateUniqueID();
    Random::Seed(99);
    EXPECT_EQ(UniqueID::GenerateUniqueID(), a);
}

TEST_F(UniqueIds, GenerateUidPutsThePrefixBeforeAGeneratedId) {
    UniqueID* c = Placed("tree", "");
    c->uid_prefix = "tree_";
    c->GenerateUID();
    ASSERT_TRUE(c->HasUID());
    // With a start position of 0, rfind can match only at the very beginning, so this is a
    // starts-with check.
    EXPECT_EQ(c->unique_id.rfind("tree_", 0), 0u);
    std::string rest = c->unique_id.substr(5);
    EXPECT_GE(rest.size(), 11u);
    EXPECT_LE(rest.size(), 16u);
    EXPECT_EQ(rest.find_first_not_of(UniqueID::kAlphabet), std::string::npos);
}

TEST_F(UniqueIds, ValuesLiveInThePlayerStateUnderTheId) {
    UniqueID* c = Placed("rock", "rock_1");
    EXPECT_EQ(c->GetValue(), 0);
    EXPECT_FALSE(c->HasValue());
    c->SetValue(3);
    // Storing 0 after 3 separates a stored zero from no value: GetValue answers 0 for both, and
    // only HasValue tells them apart.
    c->SetValue(0);
    EXPECT_EQ(c->GetValue(), 0);
    EXPECT_TRUE(c->HasValue());
    EXPECT_TRUE(PlayerData::Get()->HasUniqueID("rock_1"));
    UniqueID* none = Placed("plain", "");
    // An empty id stands for no id, so the value must not be stored under an empty key.
    none->SetValue(5);
    EXPECT_FALSE(PlayerData::Get()->HasUniqueID(""));
    EXPECT_FALSE(UniqueID::HasID(""));
}

TEST_F(UniqueIds, TwoObjectsOfOneIdAnswerTheLastAndRemovingEitherForgetsTheId) {
    for (bool remove_first : {true, false}) {
        UniqueID::dict_id.clear();
        UniqueID* a = Placed("a", "same");
        UniqueID* b = Placed("b", "same");
        // The second registration replaces the first under the shared key.
        EXPECT_EQ(UniqueID::GetByID("same"), &b->GetSceneObject());
        world.GetScene().DestroyNow(&(remove_first ? a : b)->GetSceneObject());
        // The key goes whichever of the two is removed, so the surviving object can no longer be
        // found by its id.
        EXPECT_FALSE(UniqueID::HasID("same"));
        EXPECT_EQ(UniqueID::GetByID("same"), nullptr);
    }
}

TEST_F(UniqueIds, RemovalErasesTheKeyRegisteredEvenAfterTheIdChanged) {
    UniqueID* c = Placed("copy", "template_id");
    c->unique_id = "changed_after_creation";
    world.GetScene().DestroyNow(&c->GetSceneObject());
    EXPECT_FALSE(UniqueID::HasID("template_id"));
    EXPECT_EQ(UniqueID::dict_id.count("template_id"), 0u);
}

TEST_F(UniqueIds, AnIdGivenAfterCreationIsNotRegistered) {
    UniqueID* c = Placed("spawned", "");
    c->unique_id = "from_record";
    EXPECT_FALSE(UniqueID::HasID("from_record"));
    // Its removal leaves another object's registration alone.
    UniqueID* placed = Placed("placed", "from_record");
    // This object was attached with an empty id, so its removal must not erase the entry that its
    // present unique_id happens to match.
    world.GetScene().DestroyNow(&c->GetSceneObject());
    EXPECT_EQ(UniqueID::GetByID("from_record"), &placed->GetSceneObject());
}

}  // namespace
}  // namespace Tarnwick
