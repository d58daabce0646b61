#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "actions/SAction.h"
#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveJson.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/Firepit.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// A new game's first day in the Meadow, played through the taps a player makes: taps on things
// to gather and strike them, the crafting menu's craft button, a tap on the ground to place a
// build, the menu of an object for its actions. Every step waits on the game's own clock; the
// day ends asleep in a shelter, checked on the record the state dump writes.
class FirstDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), 7);
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        world->Frames(2);
        pc = PlayerCharacter::Get();
        ASSERT_NE(pc, nullptr);
    }
    void TearDown() override {
        Input::Reset();
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    PlayerData& Data() { return *PlayerData::Get(); }
    float Hour() { return Data().day_time; }
    int Count(const char* id) { return Data().CountItemType(id); }
    Selectable* Find(const std::string& name) {
        SceneObject* o = world->GetScene().FindObject(name);
        return o ? o->GetComponent<Selectable>() : nullptr;
    }
    // Runs frames until done() holds, for at most `seconds` of engine time.
    bool Until(const std::function<bool()>& done, float seconds) {
        const float dt = world->GetEngine().Config().frame_time;
        for (float t = 0; t < seconds; t += dt) {
            if (done()) return true;
            world->Frames(1);
        }
        return done();
    }
    // A tap on the object; returns once the character is idle again.
    void Tap(Selectable* s) {
        ASSERT_NE(s, nullptr);
        pc->OnClickObject(s, s->GetPosition());
        world->Frames(2);
        Until([&] { return !pc->IsBusy() && !pc->IsMoving() && !pc->auto_move; }, 30.f);
    }
    // Taps a scene object by name until it is gone (taken or struck down), then picks up what it
    // dropped around it.
    void Gather(const std::string& name) {
        SCOPED_TRACE(name);
        Selectable* s = Find(name);
        ASSERT_NE(s, nullptr);
        const Vec3 at = s->GetPosition();
        for (int taps = 0; taps < 20 && Find(name); ++taps) Tap(Find(name));
        ASSERT_EQ(Find(name), nullptr) << "still there after 20 taps";
        PickUpAround(at, 3.f);
    }
    void PickUpAround(const Vec3& at, float radius) {
        for (int guard = 0; guard < 12; ++guard) {
            Item* near = nullptr;
            for (Item* i : Item::GetAll())
                if (glm::length(Math::Flat(i->GetTransform().Position() - at)) < radius) near = i;
            if (!near) return;
            Tap(near->GetComponent<Selectable>());
        }
    }
    // The crafting panel's craft button, then (for a construction) a tap on the ground where it goes.
    void Craft(const CraftData* what, const Vec3* where = nullptr) {
        ASSERT_NE(what, nullptr);
        ASSERT_TRUE(pc->CanCraft(what, false)) << what->id;
        pc->CraftCraftable(what);
        world->Frames(1);
        if (!where) return;
        ASSERT_TRUE(pc->IsBuildMode()) << what->id;
        pc->TryBuildAt(*where);
        ASSERT_TRUE(Until([&] { return !pc->IsBuildMode(); }, 20.f)) << what->id << " was not placed";
        world->Frames(2);
    }
    // The object's action menu, picking the action of that title.
    void MenuAction(Selectable* s, const std::string& title) {
        ASSERT_NE(s, nullptr);
        for (const SAction* a : s->actions)
            if (a && a->title == title) {
                ASSERT_TRUE(a->CanDoAction(pc, s)) << title;
                a->DoAction(pc, s);
                return;
            }
        FAIL() << "no action " << title;
    }
    Construction* Built(const char* id) {
        for (Construction* c : Construction::GetAll())
            if (c->was_built && c->data && c->data->id == id) return c;
        return nullptr;
    }

    std::unique_ptr<TestWorld> world;
    PlayerCharacter* pc = nullptr;
};

TEST_F(FirstDayTest, gather_light_a_fire_before_night_cook_build_a_shelter_and_sleep_in_it) {
    EXPECT_LT(Hour(), 7.f);

    // Morning: what lies around the clearing, then a tree and a rock struck down by hand.
    PickUpAround(Vec3(0.f), 6.f);
    EXPECT_EQ(Count("wood"), 2);
    EXPECT_EQ(Count("stone"), 2);
    EXPECT_EQ(Count("berry"), 2);
    Gather("Tree6");
    Gather("Tree30");
    Gather("Rock17");
    ASSERT_GE(Count("wood"), 7);
    ASSERT_GE(Count("stone"), 4);

    // A fire well before night.
    const Vec3 camp = pc->GetTransform().Position() + Vec3(2.f, 0.f, 0.f);
    Craft(ConstructionData::Get("campfire"), &camp);
    Construction* fire = Built("campfire");
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(fire->GetComponent<Firepit>()->IsOn());
    EXPECT_LT(Hour(), 18.f) << "the fire came after dark";

    // Berries from the shrub and a bowl, cooked into a stew by the fire, and eaten.
    Selectable* shrub = Find("BerryShrub1");
    for (int taps = 0; taps < 6 && Count("berry") < 3; ++taps) Tap(shrub);
    ASSERT_GE(Count("berry"), 3);
    Craft(ItemData::Get("bowl"));
    ASSERT_EQ(Count("bowl"), 1);
    pc->MoveTo(fire->GetTransform().Position() + Vec3(0.f, 0.f, 1.6f));
    Until([&] { return !pc->auto_move; }, 10.f);
    Craft(ItemData::Get("berry_stew"));
    ASSERT_EQ(Count("berry_stew"), 1);
    const float hunger_before = pc->GetAttributeValue(AttributeType::Hunger);
    pc->EatItem(ItemData::Get("berry_stew"), Data().GetFirstItemSlot("berry_stew", 99));
    world->Frames(2);
    EXPECT_EQ(Count("berry_stew"), 0);
    EXPECT_GT(pc->GetAttributeValue(AttributeType::Hunger), hunger_before);

    // More wood for the shelter, built beside the fire.
    if (Count("wood") < 6) Gather("RoundTree24");
    if (Count("wood") < 6) Gather("RoundTree29");
    ASSERT_GE(Count("wood"), 6);
    const Vec3 shelter_at = fire->GetTransform().Position() + Vec3(-3.5f, 0.f, 1.f);
    Craft(ConstructionData::Get("shelter"), &shelter_at);
    Construction* shelter = Built("shelter");
    ASSERT_NE(shelter, nullptr);

    // The work took the morning at the game's own pace; the rest of the day passes quickly (a
    // hundred times faster, as if the player waited), and at nightfall the character goes to
    // sleep in the shelter.
    TheGame::Get()->SetGameSpeedMultiplier(100.f);
    ASSERT_TRUE(Until([&] { return Hour() >= 18.f; }, 60.f)) << "night never came";
    TheGame::Get()->SetGameSpeedMultiplier(1.f);
    Tap(shelter->GetSelectable());
    MenuAction(shelter->GetSelectable(), "Sleep");
    ASSERT_TRUE(Until([&] { return pc->IsSleeping(); }, 10.f));
    world->Seconds(2.f);
    EXPECT_TRUE(pc->IsSleeping());
    EXPECT_FALSE(pc->IsDead());

    // What the state dump writes: day 1, night, both constructions of the Meadow, the character alive.
    const nlohmann::ordered_json dump = SaveJson::ToJson(Data());
    EXPECT_EQ(dump["day"], 1);
    EXPECT_GE(dump["day_time"].get<float>(), 18.f);
    int constructions = 0;
    for (const auto& entry : dump["built_constructions"]) {
        const auto& c = entry["value"];
        constructions += c["scene"] == "Meadow" && (c["construction_id"] == "campfire" || c["construction_id"] == "shelter");
    }
    EXPECT_EQ(constructions, 2) << dump["built_constructions"].dump(1);
    for (const auto& entry : dump["attributes"])
        EXPECT_GT(entry["value"].get<float>(), 0.f) << entry.dump();
}

}  // namespace
}  // namespace Tarnwick
