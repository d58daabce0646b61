/*
 * Runs DoAction and checks what it changed: the player record, the scene objects, the character or
 * a panel. A test fills the record, fetches an action with A or a merge with M, runs it on a slot
 * or object, and reads the result back as text such as "wood x2", with "-" for an empty slot.
 * Timed actions need Seconds or Frames before their effect shows, and several tests check on both
 * sides of that moment. Loops over cases install a new player record each round but share the
 * scene, so object state carries over unless it is reset.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionPack.h"
#include "data/ConstructionData.h"
#include "engine/ui/Text.h"
#include "actions/ActionAnim.h"
#include "ui/ReadPanel.h"
#include "ui/StorageBar.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/Firepit.h"
#include "world/Item.h"
#include "world/ItemProvider.h"
#include "world/Plant.h"
#include "world/Trap.h"

namespace Tarnwick {
namespace {

class ActionEffectsTest : public ActionPackTest {
public:
    Firepit* Fire() { return Comp<Firepit>("Fire"); }
    Plant* Bush() { return Comp<Plant>("Bush"); }
    // Adds up quantities, not drops: one pile of 3 wood counts as 3. Null entries are skipped, and
    // a record without a drop table counts as 0.
    int DroppedOf(const std::string& id) {
        int n = 0;
        if (Data().dropped_items)
            for (auto& [uid, d] : *Data().dropped_items) n += d && d->item_id == id ? d->quantity : 0;
        return n;
    }
};

// ---- Stacks ----

TEST_F(ActionEffectsTest, splitting_moves_half_rounded_down_to_the_first_empty_slot_with_the_same_wear) {
    struct Case {
        int quantity, left, moved;
    };
    // The moved half is the integer quotient and the odd item stays: 7 / 2 moves 3 and leaves 4.
    for (const Case c : {Case{5, 3, 2}, Case{2, 1, 1}, Case{20, 10, 10}, Case{7, 4, 3}}) {
        SCOPED_TRACE(c.quantity);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        // The stack sits in slot 2 and the stone takes slot 0, so the first empty slot is 1,
        // before the source. A search that began after the source would end up in slot 3.
        Data().AddItemAt("berry", 2, c.quantity, 12.5f);
        Data().AddItemAt("stone", 0, 1, 0.f);
        A("split")->DoAction(pc, Inv(2));
        EXPECT_EQ(InvAt(2), "berry x" + std::to_string(c.left));
        EXPECT_EQ(InvAt(1), "berry x" + std::to_string(c.moved));
        ASSERT_TRUE(Data().GetItemSlot(1));
        // The wear is copied to the new stack whole, not shared out like the quantity.
        EXPECT_FLOAT_EQ(Data().GetItemSlot(1)->durability, 12.5f);
    }
}

TEST_F(ActionEffectsTest, splitting_halves_the_stack_the_record_holds_not_the_one_the_slot_last_drew) {
    Give("berry", 6, 0);
    // Fetched while the record still holds 6, so the slot is out of date after the removal below.
    // Half of 6 would move 3, more than the 2 that are left; half of 2 moves 1.
    ItemSlot* slot = Inv(0);
    Data().RemoveItemAt(0, 4);  // eaten meanwhile: 2 left
    A("split")->DoAction(pc, slot);
    EXPECT_EQ(InvAt(0), "berry x1");
    EXPECT_EQ(InvAt(1), "berry x1");
}

// ---- Merges ----

TEST_F(ActionEffectsTest, cooking_turns_one_raw_item_into_one_cooked_item_with_its_own_durability) {
    // The fire has to burn for this merge: the conditions tests expect "cook" to be offered on
    // Fire once it has fuel.
    Fire()->AddFuel(5);
    Give("raw", 2, 0);
    M("cook")->DoAction(pc, Inv(0), Obj("Fire"));
    EXPECT_EQ(InvAt(0), "raw x1");
    EXPECT_EQ(Count("cooked"), 1);
    const int at = Data().GetFirstItemSlot("cooked", 10);
    ASSERT_GE(at, 0);
    EXPECT_FLOAT_EQ(Data().GetItemSlot(at)->durability, 48.f);
}

TEST_F(ActionEffectsTest, cooking_with_no_room_for_the_cooked_item_leaves_the_raw_one) {
    Fire()->AddFuel(5);
    // Two raw items, not one: using up a single one would empty slot 0 and so make room for the
    // cooked item.
    Give("raw", 2, 0);
    for (int s = 1; s < 15; ++s) Give("stone", 1, s);
    M("cook")->DoAction(pc, Inv(0), Obj("Fire"));
    EXPECT_EQ(InvAt(0), "raw x2");
    EXPECT_EQ(Count("cooked"), 0);
}

TEST_F(ActionEffectsTest, cooking_from_a_slot_that_no_longer_holds_the_raw_item_cooks_nothing) {
    Fire()->AddFuel(5);
    // Showing gives a slot that displays 2 raw while the record has none there. The stone put in
    // slot 0 next would be what a merge loses if it took from the slot by index alone.
    ItemSlot* stale = Showing(ItemSlotType::Inventory, 0, "raw", 2);
    Give("stone", 3, 0);
    M("cook")->DoAction(pc, stale, Obj("Fire"));
    EXPECT_EQ(InvAt(0), "stone x3");
    EXPECT_EQ(Count("cooked"), 0);
}

TEST_F(ActionEffectsTest, cutting_uses_up_the_item_being_cut_and_keeps_the_tool) {
    Give("wood", 3, 0);
    Give("knife", 1, 1);
    // The item to use up is passed first and the tool second. The bowl is counted over the whole
    // inventory, so the test does not depend on which slot receives it.
    M("carve")->DoAction(pc, Inv(0), Inv(1));
    EXPECT_EQ(InvAt(0), "wood x2");
    EXPECT_EQ(InvAt(1), "knife x1");
    EXPECT_EQ(Count("bowl"), 1);
}

// The fuel comes out of the slot used, from its own bar, and is added only when it came out.
TEST_F(ActionEffectsTest, adding_fuel_takes_the_wood_from_the_slot_used_and_feeds_the_fire_only_then) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the setups below capture nothing; a lambda
        // with captures would not convert to it.
        void (*setup)(ActionEffectsTest&);
        ItemSlotType type;
        bool stale;  // the slot shows wood that the record no longer has there
        // Expected text of inventory slot 0 afterwards, and `eq0` the same for equipment slot 0.
        // Both are checked in each case, so fuel taken from the wrong bar shows up.
        const char* inv0;
        const char* eq0;
        int wood_after;
        float fuel_added;
    };
    const Case cases[] = {
        {"wood from the inventory", [](ActionEffectsTest& t) { t.Give("wood", 3, 0); }, ItemSlotType::Inventory, false,
         "wood x2", "-", 2, 2.f},
        {"wood held in the hand leaves the hand, not inventory slot 0",
         [](ActionEffectsTest& t) {
             // Berries share index 0 with the wood in the hand. An action that used the index but
             // ignored the slot type would take a berry.
             t.Give("berry", 4, 0);
             t.Data().EquipItem(0, "wood", 0.f);
         },
         ItemSlotType::Equipment, false, "berry x4", "-", 0, 2.f},
        {"a slot that shows wood the record moved elsewhere gives nothing",
         [](ActionEffectsTest& t) {
             // Slot 0 holds berries while the slot passed in shows wood, and the real wood is in
             // slot 5. Neither may be taken.
             t.Give("berry", 4, 0);
             t.Give("wood", 1, 5);
         },
         ItemSlotType::Inventory, true, "berry x4", "-", 1, 0.f},
        {"no wood at all gives nothing", [](ActionEffectsTest&) {}, ItemSlotType::Inventory, true, "-", "-", 0, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        c.setup(*this);
        ItemSlot* slot = c.stale ? Showing(c.type, 0, "wood") : Slot(c.type, 0);
        // The cases feed the same fire, so the gain is measured from here: the second case starts
        // with the 2 of the first still in it. No frame runs before the second reading, so burning
        // does not disturb the difference.
        const float before = Fire()->fuel;
        M("add_fuel")->DoAction(pc, slot, Obj("Fire"));
        EXPECT_EQ(InvAt(0), c.inv0);
        EXPECT_EQ(EqAt(0), c.eq0);
        EXPECT_EQ(Count("wood"), c.wood_after);
        EXPECT_FLOAT_EQ(Fire()->fuel - before, c.fuel_added);
    }
}

// The pond has no Firepit, so the wood must not be spent on it.
TEST_F(ActionEffectsTest, adding_fuel_needs_a_fire_pit) {
    Give("wood", 3, 0);
    M("add_fuel")->DoAction(pc, Inv(0), Obj("Pond"));
    EXPECT_EQ(InvAt(0), "wood x3");
}

// ---- Containers ----

TEST_F(ActionEffectsTest, filling_an_equipped_container_keeps_the_full_one_in_the_same_equipment_slot) {
    Equip("empty_can", 2);  // held in another slot than its definition names
    // Without a target the action finds a source near the character itself; the M("fill") calls
    // further down name the object instead.
    A("fill")->DoAction(pc, Eq(2));
    EXPECT_EQ(EqAt(2), "full_can x1");
    // An empty slot 0 shows that the full can was not sent to the slot its own definition names.
    EXPECT_EQ(EqAt(0), "-");
}

TEST_F(ActionEffectsTest, filling_from_the_inventory_gives_the_full_container_and_takes_one_empty_one) {
    Give("empty_can", 1, 3);
    M("fill")->DoAction(pc, Inv(3), Obj("Pond"));
    EXPECT_EQ(Count("empty_can"), 0);
    EXPECT_EQ(Count("full_can"), 1);
    // An object outside merge_target fills nothing.
    Give("empty_can", 1, 4);
    M("fill")->DoAction(pc, Inv(4), Obj("Log"));
    EXPECT_EQ(InvAt(4), "empty_can x1");
}

// Each fill moves one unit: bottles go 2, 1, 0 while the pond goes 3, 2, 1. The first call names
// the pond and the second leaves the action to find it.
TEST_F(ActionEffectsTest, filling_from_a_provider_takes_one_unit_and_gives_its_item) {
    ItemProvider* pond = Comp<ItemProvider>("Pond");
    pond->nb_item = 3;
    Give("bottle", 2, 0);
    M("fill_provider")->DoAction(pc, Inv(0), Obj("Pond"));
    EXPECT_EQ(InvAt(0), "bottle x1");
    EXPECT_EQ(Count("water"), 1);
    EXPECT_EQ(pond->nb_item, 2);
    // From the item selector: the nearest provider of the group in range.
    A("fill_provider")->DoAction(pc, Inv(0));
    EXPECT_EQ(Count("bottle"), 0);
    EXPECT_EQ(Count("water"), 2);
    EXPECT_EQ(pond->nb_item, 1);
}

TEST_F(ActionEffectsTest, a_provider_keeps_its_unit_when_the_slot_holds_no_container) {
    ItemProvider* pond = Comp<ItemProvider>("Pond");
    pond->nb_item = 3;
    // The slot shows a bottle that the record does not have. The container has to be found before
    // the pond gives up a unit, or water would be lost for nothing.
    M("fill_provider")->DoAction(pc, Showing(ItemSlotType::Inventory, 0, "bottle"), Obj("Pond"));
    EXPECT_EQ(pond->nb_item, 3);
    EXPECT_EQ(Count("water"), 0);
}

// ---- Watering ----

TEST_F(ActionEffectsTest, watering_wears_a_counted_tool_and_spends_any_other_in_the_slot_it_is_in) {
    struct Case {
        const char* what;
        const char* tool;
        // Equipment slot that the tool is put in. With 0, `eq0` and `eq_tool` describe the same
        // slot.
        int eslot;
        const char* eq0;
        const char* eq_tool;
        float durability;  // of what is left at eslot
    };
    const Case cases[] = {
        {"a can that wears by use loses 1", "can", 0, "can x1", "can x1", 4.f},
        {"a full can becomes its empty container", "full_can", 0, "empty_can x1", "empty_can x1", 0.f},
        {"a can held in another slot is emptied there, the hand keeps the knife", "full_can", 2, "knife x1",
         "empty_can x1", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        // Only when the tool is held elsewhere, so that slot 0 has something to lose if the action
        // emptied the hand instead of the tool's own slot.
        if (c.eslot != 0) Equip("knife", 0);
        Equip(c.tool, c.eslot);
        // The bush is shared by the cases, so what the last watering left in boost_timer is
        // cleared before HasWater is checked again.
        Bush()->boost_timer = 0.f;
        ASSERT_TRUE(A("water")->CanDoAction(pc, Obj("Bush")));
        A("water")->DoAction(pc, Obj("Bush"));
        EXPECT_EQ(EqAt(0), c.eq0);
        EXPECT_EQ(EqAt(c.eslot), c.eq_tool);
        EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(c.eslot)->durability, c.durability);
        EXPECT_TRUE(Bush()->HasWater());
        // Gives the action time to end before the next case uses the same character.
        Seconds(1.1f);
    }
}

TEST_F(ActionEffectsTest, watering_while_busy_still_spends_the_tool_and_waters) {
    Equip("can");
    // Keeps the character occupied for 5 seconds. Watering still takes effect, and with no frame
    // run before the checks, so it waits for no animation. Drinking and harvesting are refused in
    // the same state.
    pc->TriggerAction("", {0, 0, 0}, 5.f, nullptr);
    A("water")->DoAction(pc, Obj("Bush"));
    EXPECT_TRUE(Bush()->HasWater());
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 4.f);
}

// ---- Building and sowing ----

TEST_F(ActionEffectsTest, building_from_a_kit_uses_it_up_and_the_construction_keeps_its_wear) {
    // Added through the record because the wear of 40 has to be set; it is the value looked for in
    // the construction's record at the end.
    Data().AddItemAt("kit", 0, 1, 40.f);
    A("build")->DoAction(pc, Inv(0));
    // The action only starts placement. CompleteBuilding then puts the construction down and uses
    // up the kit.
    ASSERT_TRUE(pc->IsBuildMode());
    pc->CompleteBuilding({5, 0, 5});
    EXPECT_EQ(Count("kit"), 0);
    Construction* built = Construction::GetNearest({5, 0, 5}, 1.f);
    ASSERT_TRUE(built);
    auto record = Data().GetConstructed(built->GetUID());
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->durability, 40.f);
}

TEST_F(ActionEffectsTest, building_leaves_alone_what_the_kit_slot_holds_once_placement_ends) {
    Data().AddItemAt("kit", 0, 1, 40.f);
    A("build")->DoAction(pc, Inv(0));
    ASSERT_TRUE(pc->IsBuildMode());
    // While placing, the kit is moved and berries take its slot.
    Data().SwapItemSlots(0, 6);
    Give("berry", 5, 0);
    pc->CompleteBuilding({5, 0, 5});
    EXPECT_EQ(InvAt(0), "berry x5");
    EXPECT_EQ(InvAt(6), "kit x1");
}

TEST_F(ActionEffectsTest, sowing_a_seed_starts_a_plant_at_its_first_stage_and_uses_up_one_seed) {
    Give("seed", 3, 0);
    ASSERT_TRUE(A("plant")->CanDoAction(pc, Inv(0)));
    A("plant")->DoAction(pc, Inv(0));
    ASSERT_TRUE(pc->IsBuildMode());
    pc->CompleteBuilding({-5, 0, -5});
    EXPECT_EQ(InvAt(0), "seed x2");
    ASSERT_TRUE(Data().sowed_plants);
    // The record is expected to hold this one plant and no other, which is why begin() can be read
    // as the new one.
    ASSERT_EQ(Data().sowed_plants->Count(), 1);
    EXPECT_EQ(Data().sowed_plants->begin()->second->growth_stage, 0);
}

// ---- Taking a construction back ----

TEST_F(ActionEffectsTest, taking_a_construction_back_gives_its_item_with_the_construction_wear) {
    struct Case {
        const char* what;
        bool built;
        float stored;
        float expected;
    };
    const Case cases[] = {
        {"a scene-placed box has no record: the item's own durability", false, 0.f, 100.f},
        {"a built box with wear keeps it", true, 37.f, 37.f},
        {"a built box that does not wear stores 0: the item's full durability", true, 0.f, 100.f},
        {"a negative stored durability counts as none", true, -3.f, 100.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        Selectable* box = Obj("Box");
        if (c.built) {
            Construction* b = Construction::Create(ConstructionData::Get("box"), {-6, 0, 6});
            ASSERT_TRUE(b);
            Data().GetConstructed(b->GetUID())->durability = c.stored;
            box = b->GetSelectable();
        }
        // Taking the box removes it, so the raw pointer must not be used afterwards. The Ref tests
        // false once its object is gone.
        Ref<Selectable> target(box);
        A("take")->DoAction(pc, box);
        const int at = Data().GetFirstItemSlot("kit", 1);
        ASSERT_GE(at, 0);
        EXPECT_FLOAT_EQ(Data().GetItemSlot(at)->durability, c.expected);
        world->Frames(1);
        EXPECT_FALSE(target);
        if (c.built) {
            EXPECT_EQ(Data().built_constructions->Count(), 0);
        }
        if (!c.built) break;  // the scene's box is gone
    }
}

TEST_F(ActionEffectsTest, a_full_inventory_takes_nothing_back_and_the_construction_stays) {
    for (int s = 0; s < 15; ++s) Give("stone", 1, s);
    // Held by Ref so that the check after the frame would also notice a removal that takes effect
    // late.
    Ref<Selectable> box(Obj("Box"));
    A("take")->DoAction(pc, box.Get());
    world->Frames(1);
    EXPECT_TRUE(box);
    EXPECT_EQ(Count("kit"), 0);
}

// ---- Timed actions ----

TEST_F(ActionEffectsTest, drinking_adds_the_four_amounts_capped_at_each_maximum_after_the_take_animation) {
    // Starting values are chosen so that a change is visible: health rises by 1, hunger drops from
    // 50 to 48, and thirst at 90 has only 10 to go before its cap of 100.
    Data().SetAttributeValue(AttributeType::Health, 50);
    Data().SetAttributeValue(AttributeType::Hunger, 50);
    Data().SetAttributeValue(AttributeType::Thirst, 90);
    Data().SetAttributeValue(AttributeType::Happiness, 48);
    A("drink")->DoAction(pc, Obj("Pond"));
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Thirst), 90.f);  // not before the animation ends
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Health), 51.f);
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Hunger), 48.f);
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Thirst), 100.f);
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Happiness), 50.f);
}

TEST_F(ActionEffectsTest, a_timed_action_asked_while_the_character_is_busy_does_nothing) {
    Data().SetAttributeValue(AttributeType::Thirst, 10);
    // With fruit on the bush, the missing berry at the end can only come from the character being
    // busy.
    Bush()->has_fruit = true;
    pc->TriggerAction("", {0, 0, 0}, 2.f, nullptr);
    A("drink")->DoAction(pc, Obj("Pond"));
    A("harvest")->DoAction(pc, Obj("Bush"));
    // Longer than the 2 seconds of being busy, so an action that had been queued instead of
    // refused would show its effect by now.
    Seconds(2.5f);
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Thirst), 10.f);
    EXPECT_EQ(Count("berry"), 0);
}

TEST_F(ActionEffectsTest, harvesting_gives_the_fruit_after_the_take_animation) {
    Bush()->has_fruit = true;
    A("harvest")->DoAction(pc, Obj("Bush"));
    // The berry and the cleared fruit belong to the end of the animation, so none may be there in
    // the frame of the request.
    EXPECT_EQ(Count("berry"), 0);
    Seconds(0.6f);
    EXPECT_EQ(Count("berry"), 1);
    EXPECT_FALSE(Bush()->HasFruit());
}

TEST_F(ActionEffectsTest, cutting_a_plant_back_returns_it_to_its_first_stage_and_drops_the_loots) {
    A("cut_plant")->DoAction(pc, Obj("Bush"));
    Seconds(0.6f);
    world->Frames(1);
    // Looked up again by place instead of through an earlier pointer, so the check holds whether
    // the plant was changed or replaced by another object.
    Plant* now = Plant::GetNearest({0, 0, 3}, 0.5f);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->growth_stage, 0);
    EXPECT_EQ(DroppedOf("wood"), 1);
    EXPECT_EQ(DroppedOf("stone"), 1);
}

TEST_F(ActionEffectsTest, destroying_kills_the_object_half_a_second_later_even_when_the_character_is_busy) {
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        Selectable* log = Obj("Log");
        ASSERT_TRUE(log);
        Ref<Selectable> target(log);
        // Occupies the character for 3 seconds, well past the kill, so the second round shows that
        // the delayed kill does not wait for the character to be free.
        if (busy) pc->TriggerAction("", {0, 0, 0}, 3.f, nullptr);
        A("destroy")->DoAction(pc, log);
        // The two waits stand on either side of the half second: at 0.3 s the log must be alive,
        // at 0.6 s it must be dead.
        Seconds(0.3f);
        EXPECT_FALSE(target->GetDestructible()->IsDead());
        Seconds(0.3f);
        world->Frames(1);
        EXPECT_FALSE(target);
        EXPECT_TRUE(Data().IsObjectRemoved("log1"));
        Seconds(3.f);
        // A second log for the busy round.
        if (!busy) {
            SceneObject* o = world->GetEngine().Content().Get<Template>("Templates/Log")->Instantiate(S(), {3, 0, -3},
                                                                                                    Math::kIdentity);
            // The next round finds its target with Obj("Log"), so the new object needs that name.
            o->SetName("Log");
            world->Frames(1);
        }
    }
}

TEST_F(ActionEffectsTest, digging_with_a_spot_and_a_plant_in_range_digs_the_spot_and_leaves_the_plant) {
    Equip("shovel");
    pc->Teleport({1.2f, 0, 3.f});  // mound 1.3 m, bush 1.2 m away
    world->Frames(1);
    Ref<Selectable> mound(Obj("Mound"));
    Ref<Selectable> bush(Obj("Bush"));
    // The plant is the nearer of the two, 1.2 m against 1.3 m, so this result cannot come from
    // picking the closest object: a dig spot goes before a plant.
    A("dig")->DoAction(pc, Eq(0));
    Seconds(1.6f);
    world->Frames(1);
    EXPECT_FALSE(mound);
    EXPECT_TRUE(bush);
    EXPECT_EQ(DroppedOf("stone"), 1);
    // The same 9 is expected after one dig_auto, so both ways of digging wear the tool alike.
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);
}

TEST_F(ActionEffectsTest, digging_with_only_a_plant_in_range_removes_the_plant) {
    Equip("shovel");
    // About 0.7 m from the bush, which stands at (0, 0, 3). The mound must survive, so only the
    // plant can be the target here.
    pc->Teleport({-0.5f, 0, 3.5f});
    world->Frames(1);
    Ref<Selectable> mound(Obj("Mound"));
    Ref<Selectable> bush(Obj("Bush"));
    A("dig")->DoAction(pc, Eq(0));
    Seconds(1.6f);
    world->Frames(1);
    EXPECT_TRUE(mound);
    EXPECT_FALSE(bush);
}

TEST_F(ActionEffectsTest, digging_a_mound_with_the_tool_in_hand_drops_its_loot_and_wears_the_tool) {
    Equip("shovel");
    Ref<Selectable> mound(Obj("Mound"));
    // Unlike "dig", which is asked on the tool's slot and searches for a target, this action is
    // given the mound and relies on the tool in hand.
    A("dig_auto")->DoAction(pc, mound.Get());
    Seconds(1.6f);
    world->Frames(1);
    EXPECT_FALSE(mound);
    EXPECT_EQ(DroppedOf("stone"), 1);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);
}

TEST_F(ActionEffectsTest, fishing_with_a_rod_catches_one_unit_of_the_spot_after_the_wait) {
    Equip("rod");
    ItemProvider* spot = Comp<ItemProvider>("Fishing");
    spot->nb_item = 2;
    A("fish")->DoAction(pc, Obj("Fishing"));
    EXPECT_TRUE(pc->IsFishing());
    // The limit of 900 frames turns fishing that does not end into a failure on the next line
    // instead of a test that hangs.
    for (int i = 0; i < 900 && pc->IsFishing(); ++i) world->Frames(1);  // the cast, then the wait
    EXPECT_FALSE(pc->IsFishing());
    EXPECT_EQ(Count("fish"), 1);
    EXPECT_EQ(spot->nb_item, 1);
}

TEST_F(ActionEffectsTest, timed_actions_raise_the_animation_triggers_the_character_names) {
    struct Case {
        const char* what;
        std::function<void(ActionEffectsTest&)> act;
        // The whole line expected in the animator's log: the word "trigger" followed by the name
        // raised.
        const char* trigger;
    };
    const std::vector<Case> cases = {
        {"harvesting", [](ActionEffectsTest& t) {
             t.Bush()->has_fruit = true;
             t.A("harvest")->DoAction(t.pc, t.Obj("Bush"));
         }, "trigger Take"},
        {"drinking", [](ActionEffectsTest& t) { t.A("drink")->DoAction(t.pc, t.Obj("Pond")); }, "trigger Take"},
        {"taking from a provider", [](ActionEffectsTest& t) { t.Comp<ItemProvider>("Pond")->OnUse(t.pc); }, "trigger Take"},
        {"digging from the hand", [](ActionEffectsTest& t) {
             t.Equip("shovel");
             t.A("dig")->DoAction(t.pc, t.Eq(0));
         }, "trigger Dig"},
        {"digging a mound", [](ActionEffectsTest& t) {
             t.Equip("shovel");
             t.A("dig_auto")->DoAction(t.pc, t.Obj("Mound"));
         }, "trigger Dig"},
        {"watering", [](ActionEffectsTest& t) {
             t.Equip("can");
             t.A("water")->DoAction(t.pc, t.Obj("Bush"));
         }, "trigger Water"},
        {"cutting a plant back", [](ActionEffectsTest& t) { t.A("cut_plant")->DoAction(t.pc, t.Obj("Bush")); },
         "trigger Take"},
    };
    Animator* animator = AddAnimation();
    // Lets the added animation component start before the first action asks for its names.
    world->Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        // Several cases expect the same "trigger Take", so an entry left by an earlier one would
        // hide a missing trigger.
        animator->ClearLog();
        c.act(*this);
        // Raised with the action itself, before any item it gives is taken.
        const auto& log = animator->Log();
        EXPECT_NE(std::find(log.begin(), log.end(), c.trigger), log.end()) << ::testing::PrintToString(log);
        // Lets the action finish. Harvesting and drinking do nothing while the character is busy,
        // so a shorter wait could make the next case fail for the wrong reason.
        Seconds(2.f);
    }
}

TEST_F(ActionEffectsTest, animation_names_come_from_the_characters_animation_component_or_are_empty) {
    EXPECT_EQ(ActionAnim::Take(pc), "");
    EXPECT_EQ(ActionAnim::Dig(pc), "");
    EXPECT_EQ(ActionAnim::Water(pc), "");
    AddAnimation();
    PlayerCharacterAnim* anim = pc->GetComponent<PlayerCharacterAnim>();
    // A name unlike the default shows that the current value of the field is returned. Dig and
    // Water, left alone, keep their defaults.
    anim->take_anim = "Grab";
    EXPECT_EQ(ActionAnim::Take(pc), "Grab");
    EXPECT_EQ(ActionAnim::Dig(pc), "Dig");
    EXPECT_EQ(ActionAnim::Water(pc), "Water");
}

// ---- Traps and storage ----

TEST_F(ActionEffectsTest, setting_a_sprung_snare_arms_it_again) {
    Trap* snare = Comp<Trap>("Snare");
    // Trap::Trigger returns early until trigger_timer is above 2 seconds, so without this wait the
    // snare would stay armed and the assertion below would fail.
    Seconds(2.5f);  // past the arming delay
    // A null target is allowed: the trap springs and deals no damage.
    snare->Trigger(nullptr);
    ASSERT_FALSE(snare->IsActive());
    A("set_trap")->DoAction(pc, Obj("Log"));  // no trap there: nothing
    A("set_trap")->DoAction(pc, static_cast<Selectable*>(nullptr));
    EXPECT_FALSE(snare->IsActive());
    A("set_trap")->DoAction(pc, Obj("Snare"));
    EXPECT_TRUE(snare->IsActive());
}

TEST_F(ActionEffectsTest, storage_opens_the_bar_on_the_objects_unique_id_with_its_slot_count) {
    A("storage")->DoAction(pc, Obj("Chest"));  // no storage bar in the scene: nothing
    auto* bar = S().CreateObject("StorageBar")->AddComponent<StorageBar>();
    world->Frames(1);
    // An object without a unique id has no stored contents to show.
    SceneObject* crate = S().CreateObject("Crate");
    // Has a Selectable but no UniqueID, so it can be passed as a target while there is nothing to
    // open its contents by.
    crate->AddComponent<Selectable>();
    world->Frames(1);
    A("storage")->DoAction(pc, crate->GetComponent<Selectable>());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetStorageUID(), "");

    A("storage")->DoAction(pc, Obj("Chest"));
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetStorageUID(), "chest1");
    EXPECT_EQ(bar->max_items, 6);
}

// ---- Slot actions ----

TEST_F(ActionEffectsTest, eating_equipping_and_dropping_change_the_slot_they_were_asked_for) {
    // The steps share one record and use separate inventory slots (0, 4 and 7), so each can be
    // checked without clearing the others.
    Give("berry", 2, 0);
    Data().SetAttributeValue(AttributeType::Hunger, 10);
    A("eat")->DoAction(pc, Inv(0));
    EXPECT_EQ(InvAt(0), "berry x1");
    EXPECT_FLOAT_EQ(Data().GetAttributeValue(AttributeType::Hunger), 16.f);

    Give("shovel", 1, 4);
    A("equip")->DoAction(pc, Inv(4));
    EXPECT_EQ(InvAt(4), "-");
    EXPECT_EQ(EqAt(0), "shovel x1");
    // The same action works both ways: on an inventory slot it puts the item on, on an equipment
    // slot it takes it off. Where the shovel lands is left open, so it is counted.
    A("equip")->DoAction(pc, Eq(0));
    EXPECT_EQ(EqAt(0), "-");
    EXPECT_EQ(Count("shovel"), 1);

    Give("wood", 3, 7);
    A("drop")->DoAction(pc, Inv(7));
    EXPECT_EQ(InvAt(7), "-");
    EXPECT_EQ(DroppedOf("wood"), 3);
    Equip("shovel", 0);
    A("drop")->DoAction(pc, Eq(0));
    EXPECT_EQ(EqAt(0), "-");
    EXPECT_EQ(DroppedOf("shovel"), 1);
}

TEST_F(ActionEffectsTest, dropping_from_a_storage_slot_drops_nothing_from_the_inventory) {
    Give("wood", 3, 2);
    // The storage slot has the same index and shows the same item as the inventory stack. An
    // action that ignored the slot type would drop the wood in inventory slot 2.
    A("drop")->DoAction(pc, Showing(ItemSlotType::Storage, 2, "wood", 3));
    EXPECT_EQ(InvAt(2), "wood x3");
    EXPECT_EQ(DroppedOf("wood"), 0);
}

TEST_F(ActionEffectsTest, reading_shows_the_item_title_and_description_in_the_read_panel) {
    SceneObject* panel_obj = S().CreateObject("ReadPanel");
    SceneObject* title_obj = S().CreateObject("Title");
    SceneObject* desc_obj = S().CreateObject("Desc");
    auto* title = title_obj->AddComponent<Text>();
    auto* desc = desc_obj->AddComponent<Text>();
    auto* panel = panel_obj->AddComponent<ReadPanel>();
    // Both texts are assigned before the first frame, so the panel has them when it starts.
    panel->title = title;
    panel->desc = desc;
    world->Frames(1);
    Give("page", 1, 0);
    A("read")->DoAction(pc, Inv(0));
    // Read with no frame in between, so the panel must take the texts during DoAction and not in a
    // later update.
    EXPECT_EQ(title->GetText(), "Page one");
    EXPECT_EQ(desc->GetText(), "The pond is to the west.");
    EXPECT_TRUE(panel->IsVisible());
}

// ---- Object actions through the character ----

TEST_F(ActionEffectsTest, attacking_orders_the_character_at_the_destructible_and_sleeping_needs_a_construction) {
    A("attack")->DoAction(pc, Obj("Log"));
    EXPECT_EQ(pc->auto_move_attack.Get(), Obj("Log")->GetDestructible());
    // CanDoAction offers attack on the pond too, as the conditions tests expect. It is DoAction
    // that has to cope with a target without a Destructible, here by keeping the earlier order.
    A("attack")->DoAction(pc, Obj("Pond"));  // nothing to attack: the order stays
    EXPECT_EQ(pc->auto_move_attack.Get(), Obj("Log")->GetDestructible());

    // Sleep is likewise offered on objects that are no bed, so the refusal has to come from
    // running the action.
    A("sleep")->DoAction(pc, Obj("Log"));
    EXPECT_FALSE(pc->IsSleeping());
    A("sleep")->DoAction(pc, Obj("Bed"));
    EXPECT_TRUE(pc->IsSleeping());
}

}  // namespace
}  // namespace Tarnwick
