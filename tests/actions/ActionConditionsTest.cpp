/*
 * Checks when an action is offered, by asking CanDoAction about world objects and about item
 * slots. Two tests walk a table: each row starts from a new player record, runs its setup, asks
 * one question and compares the answer with `expected`. The scene is not rebuilt between rows, so
 * both loops put back by hand the object state that later rows rely on. The remaining tests cover
 * a destructible that is already dying and containers carried out of reach of a source.
 */
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionPack.h"
#include "world/Destructible.h"
#include "world/Firepit.h"
#include "world/ItemProvider.h"
#include "world/Plant.h"
#include "world/Trap.h"

namespace Tarnwick {
namespace {

using Setup = std::function<void(ActionPackTest&)>;

// For rows that ask about the starting state. The loops call `setup` without testing it, and
// calling an empty std::function throws, so such a row needs a function that does nothing.
void Nothing(ActionPackTest&) {}

// CanDoAction on a world object: which state makes each action offered or skipped.
struct ObjectCase {
    // Shown through SCOPED_TRACE when a check fails, which tells the failing row from the others.
    const char* what;
    const char* action;
    const char* object;
    Setup setup;
    bool expected;
};

class ActionConditionsTest : public ActionPackTest {
protected:
    // Replacing the record drops the items and equipment that the previous row gave. Scene
    // components such as Plant, Trap or ItemProvider keep their state.
    void FreshRecord() {
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
    }
};

TEST_F(ActionConditionsTest, each_object_action_is_offered_only_in_the_state_it_needs) {
    // These helpers return a setup that captures its arguments by value, because it runs only
    // after the helper has returned. `id` is a bare pointer and stays valid because the table
    // passes string literals.
    auto equip = [](const char* id) { return [id](ActionPackTest& t) { t.Equip(id); }; };
    auto fruit = [](bool has) { return [has](ActionPackTest& t) { t.Comp<Plant>("Bush")->has_fruit = has; }; };
    auto empty = [](const char* name) {
        return [name](ActionPackTest& t) { t.Comp<ItemProvider>(name)->nb_item = 0; };
    };
    const std::vector<ObjectCase> cases = {
        {"cutting back needs a plant", "cut_plant", "Bush", Nothing, true},
        {"a log is no plant", "cut_plant", "Log", Nothing, false},
        {"a living destructible can be destroyed", "destroy", "Log", Nothing, true},
        {"a pond has nothing to destroy", "destroy", "Pond", Nothing, false},
        {"digging a mound needs the tool in hand", "dig_auto", "Mound", equip("shovel"), true},
        {"no tool, no digging", "dig_auto", "Mound", Nothing, false},
        {"another tool does not dig", "dig_auto", "Mound", equip("knife"), false},
        {"fishing needs a rod and a catch", "fish", "Fishing", equip("rod"), true},
        {"no rod, no fishing", "fish", "Fishing", Nothing, false},
        {"an empty spot is not fished",
         "fish", "Fishing", [](ActionPackTest& t) { t.Equip("rod"); t.Comp<ItemProvider>("Fishing")->nb_item = 0; },
         false},
        {"a bush with fruit is harvested", "harvest", "Bush", fruit(true), true},
        {"a bush without fruit is not", "harvest", "Bush", fruit(false), false},
        {"watering needs the can in hand", "water", "Bush", equip("can"), true},
        {"no can, no watering", "water", "Bush", Nothing, false},
        {"only plants are watered", "water", "Log", equip("can"), false},
        {"a provider with water fills", "fill_provider", "Pond", Nothing, true},
        {"an emptied provider does not", "fill_provider", "Pond", empty("Pond"), false},
        {"an object without a provider does not", "fill_provider", "Log", Nothing, false},
        {"a merge needs the target's group", "cook", "Pond", Nothing, false},
        {"a burning fire carries its group", "cook", "Fire", [](ActionPackTest& t) { t.Comp<Firepit>("Fire")->AddFuel(5); },
         true},
        {"a sprung snare is set again", "set_trap", "Snare", [](ActionPackTest& t) { t.Comp<Trap>("Snare")->triggered = true; },
         true},
        {"an armed snare is not", "set_trap", "Snare", Nothing, false},
        {"only a trap is set", "set_trap", "Log", Nothing, false},
        {"a storage chest always opens", "storage", "Chest", Nothing, true},
        {"attacking is always offered", "attack", "Pond", Nothing, true},
        {"drinking is always offered", "drink", "Log", Nothing, true},
        {"sleeping is always offered", "sleep", "Bush", Nothing, true},
        {"taking is always offered", "take", "Log", Nothing, true},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the setup: in the other order, the tool a row equips would be lost with
        // the old record.
        FreshRecord();
        c.setup(*this);
        // Gives the scene's components one update between the setup and the question.
        world->Frames(1);
        const SAction* action = A(c.action);
        Selectable* target = Obj(c.object);
        // A wrong name in a row stops the test here. Otherwise a null action would be called on
        // the next line, or a null target could satisfy a row that expects false.
        ASSERT_TRUE(action && target);
        EXPECT_EQ(action->CanDoAction(pc, target), c.expected);
        // Leave the objects as they were for the next case.
        Comp<Plant>("Bush")->has_fruit = false;
        // The fuel added to Fire is not taken back. No later row asks about Fire, so a new row
        // that needs it unlit belongs before the burning one.
        Comp<ItemProvider>("Pond")->nb_item = 1;
        Comp<ItemProvider>("Fishing")->nb_item = 1;
        // Written straight to the field, as the setup does, so Trap::Activate is bypassed: the
        // models are not switched and trigger_timer is not restarted.
        Comp<Trap>("Snare")->triggered = false;
    }
}

// Asked straight after Kill with no frame in between, while the log can still be looked up in the
// scene.
TEST_F(ActionConditionsTest, a_destroy_already_dying_is_not_offered_again) {
    Destructible* log = Comp<Destructible>("Log");
    log->Kill();
    EXPECT_FALSE(A("destroy")->CanDoAction(pc, Obj("Log")));
}

// CanDoAction on a slot: the item selector asks with the action owner's own slot.
struct SlotCase {
    const char* what;
    const char* action;
    Setup setup;
    // With `index`, picks the slot that is asked about. It has to match the bar and place that the
    // setup filled.
    ItemSlotType type;
    int index;
    bool expected;
};

TEST_F(ActionConditionsTest, each_slot_action_is_offered_only_for_the_items_and_places_it_needs) {
    auto give = [](const char* id, int n) { return [id, n](ActionPackTest& t) { t.Give(id, n, 0); }; };
    // Puts the item in slot 0 and one stone in each of slots 1 to 14, so a split of 5 berries has
    // nowhere to put its half.
    auto fill_inventory = [](const char* id, int n) {
        return [id, n](ActionPackTest& t) {
            t.Give(id, n, 0);
            for (int s = 1; s < 15; ++s) t.Give("stone", 1, s);
        };
    };
    // Inside this test the name hides the fixture's Inv() helper, so slots are fetched through
    // Slot(type, index) below.
    const auto Inv = ItemSlotType::Inventory;
    const auto Eq = ItemSlotType::Equipment;
    const std::vector<SlotCase> cases = {
        {"digging is done from the equipment", "dig", [](ActionPackTest& t) { t.Equip("shovel"); }, Eq, 0, true},
        {"not from the inventory", "dig", give("shovel", 1), Inv, 0, false},
        {"food is eaten", "eat", give("berry", 3), Inv, 0, true},
        {"wood is not", "eat", give("wood", 3), Inv, 0, false},
        {"an empty slot has nothing to eat", "eat", Nothing, Inv, 0, false},
        {"equipment is equipped", "equip", give("shovel", 1), Inv, 0, true},
        {"and taken off from the equipment", "equip", [](ActionPackTest& t) { t.Equip("shovel"); }, Eq, 0, true},
        {"food is not equipped", "equip", give("berry", 1), Inv, 0, false},
        {"a seed is planted", "plant", give("seed", 2), Inv, 0, true},
        {"wood is not", "plant", give("wood", 2), Inv, 0, false},
        {"anything can be read", "read", give("wood", 1), Inv, 0, true},
        {"a stack of 5 is split", "split", give("berry", 5), Inv, 0, true},
        {"a stack of 2 is split", "split", give("berry", 2), Inv, 0, true},
        {"a single item is not", "split", give("berry", 1), Inv, 0, false},
        {"nor without an empty slot", "split", fill_inventory("berry", 5), Inv, 0, false},
        {"a plain merge shows for an item of its group", "carve", give("knife", 1), Inv, 0, true},
        {"and not for one outside it", "carve", give("wood", 1), Inv, 0, false},
        {"filling needs the source in fill_range", "fill", give("empty_can", 1), Inv, 0, true},
        {"filling from a provider needs water in it", "fill_provider", give("bottle", 1), Inv, 0, true},
        {"an emptied provider fills nothing", "fill_provider",
         [](ActionPackTest& t) { t.Give("bottle", 1, 0); t.Comp<ItemProvider>("Pond")->nb_item = 0; }, Inv, 0, false},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshRecord();
        c.setup(*this);
        const SAction* action = A(c.action);
        ASSERT_TRUE(action);
        // The slot is fetched after the setup, and no frame runs between the two, so the answer
        // rests on what the setup wrote directly.
        EXPECT_EQ(action->CanDoAction(pc, Slot(c.type, c.index)), c.expected);
        // The pond is the one scene object that this table's setups change; the rest of their work
        // is in the player record.
        Comp<ItemProvider>("Pond")->nb_item = 1;
    }
}

// The same two containers are asked about far away and then near the pond. The second answer shows
// that distance caused the first refusal, not the slots or the items.
TEST_F(ActionConditionsTest, filling_is_not_offered_away_from_every_source) {
    Give("empty_can", 1, 0);
    Give("bottle", 1, 1);
    pc->Teleport({20, 0, 20});
    world->Frames(1);
    EXPECT_FALSE(A("fill")->CanDoAction(pc, Inv(0)));
    EXPECT_FALSE(A("fill_provider")->CanDoAction(pc, Inv(1)));
    pc->Teleport({-1, 0, 0});  // 2 m from the pond, within fill_range 4
    world->Frames(1);
    EXPECT_TRUE(A("fill")->CanDoAction(pc, Inv(0)));
    EXPECT_TRUE(A("fill_provider")->CanDoAction(pc, Inv(1)));
}

}  // namespace
}  // namespace Tarnwick
