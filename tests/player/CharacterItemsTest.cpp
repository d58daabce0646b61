/*
 * Checks what a PlayerCharacter does with items: crafting, eating, dropping, equipping, wear,
 * gaining, taking and fishing. A test puts units into the player record through Data() or Equip,
 * calls the character, then reads the result back from the record or, for units that ended up on
 * the ground, from DroppedOf. Crafting, eating and dropping are checked right after the call.
 * Taking and fishing need world time to pass, so those tests step it with Seconds and look at the
 * lock and the inventory on both sides of the wait.
 */
#include <gtest/gtest.h>

#include <functional>

#include "player/CharacterPack.h"
#include "world/ItemProvider.h"

namespace Tarnwick {
namespace {

using CharacterItems = CharacterPackTest;

// Adds up units, not piles: one pile of 7 wood counts as 7. Items already taken are left out
// because they can still be in the list, and an item without data is skipped before its id is
// read.
int DroppedOf(const std::string& id) {
    int n = 0;
    for (Item* item : Item::GetAll())
        if (!item->IsTaken() && item->data && item->data->id == id) n += item->quantity;
    return n;
}

// Stew costs one wood and one bowl and asks for the group Groups/fire nearby. Tongs belong to that
// group, so wearing them replaces the station, but with 0 wood they do not replace the ingredient.
TEST_F(CharacterItems, crafting_costs_and_the_near_group_decide_can_craft) {
    struct Case {
        const char* name;
        int wood, bowl;
        bool fire_near, tongs_equipped, skip_near;
        bool expected;
    };
    const Case cases[] = {
        {"everything there, station near", 1, 1, true, false, false, true},
        {"station missing", 1, 1, false, false, false, false},
        {"station missing but skipped", 1, 1, false, false, true, true},
        {"an equipped tool of the station group stands in", 1, 1, false, true, false, true},
        {"one ingredient short", 1, 0, true, false, false, false},
        {"tool does not pay for ingredients", 0, 1, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record per case, so that ingredients or tongs from the case before cannot satisfy
        // this one.
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        Data().FixData();
        if (c.wood) Data().AddItem("wood", c.wood, 0);
        if (c.bowl) Data().AddItem("bowl", c.bowl, 7);
        if (c.tongs_equipped) Equip("tongs");
        SceneObject* fire = nullptr;
        if (c.fire_near) {
            fire = S().CreateObject("Fire");
            fire->GetTransform().SetPosition({1, 0, 0});
            auto* s = fire->AddComponent<Selectable>();
            s->use_range = 3.f;
            s->AddGroup(world->GetEngine().Content().Get<GroupData>("Groups/fire"));
        }
        EXPECT_EQ(pc->CanCraft(I("stew"), c.skip_near), c.expected);
        // Destroyed at once because no frame runs between the cases, and the next one may expect
        // that no station is near.
        if (fire) S().DestroyNow(fire);
    }
}

// The character stands at the origin, so the station's x is its distance. With a range of 3, a
// distance of 3.0 must fail and 2.9 must pass. Both ingredients are there throughout, which leaves
// the distance as the only reason for a refusal.
TEST_F(CharacterItems, a_station_counts_only_strictly_within_its_use_range) {
    Data().AddItem("wood", 1, 0);
    Data().AddItem("bowl", 1, 7);
    SceneObject* fire = S().CreateObject("Fire");
    auto* s = fire->AddComponent<Selectable>();
    s->use_range = 3.f;
    s->AddGroup(world->GetEngine().Content().Get<GroupData>("Groups/fire"));
    fire->GetTransform().SetPosition({3.f, 0, 0});
    EXPECT_FALSE(pc->CanCraft(I("stew"), false));
    fire->GetTransform().SetPosition({2.9f, 0, 0});
    EXPECT_TRUE(pc->CanCraft(I("stew"), false));
}

TEST_F(CharacterItems, crafting_pays_the_cost_and_gives_the_container_of_an_ingredient_back) {
    Data().AddItem("wood", 3, 0);
    Data().AddItem("stone", 1, 0);
    // An axe costs two wood and one stone, so 3 wood and 1 stone become 1 and 0.
    pc->CraftItem(I("axe"), true);
    EXPECT_EQ(Data().CountItemType("axe"), 1);
    EXPECT_EQ(Data().CountItemType("wood"), 1);
    EXPECT_EQ(Data().CountItemType("stone"), 0);
    pc->CraftItem(I("axe"), true);  // one wood short: nothing happens
    EXPECT_EQ(Data().CountItemType("axe"), 1);
    EXPECT_EQ(Data().CountItemType("wood"), 1);
}

TEST_F(CharacterItems, a_crafted_item_that_does_not_fit_lies_at_the_character) {
    // 20 is the stack limit of stone, so each slot is both taken and full.
    for (int slot = 0; slot < PlayerData::inventory_size; ++slot) Data().AddItemAt("stone", slot, 20, 0);
    // Wood lists no ingredients, so making it uses up none of the stones and frees no slot for the
    // result.
    pc->CraftItem(I("wood"), false);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
    EXPECT_EQ(DroppedOf("wood"), 1);
}

// The stew's values traced: health 98 + 5 = 103 is held at 100, hunger is 50 + 30 = 80, and thirst
// 50 - 200 = -150 is held at 0. One of the two stews goes and its container, a bowl, comes back.
TEST_F(CharacterItems, eating_gives_the_bowl_back_caps_values_and_starts_timed_bonuses) {
    Data().SetAttributeValue(AttributeType::Health, 98);
    Data().SetAttributeValue(AttributeType::Hunger, 50);
    Data().SetAttributeValue(AttributeType::Thirst, 50);
    int slot = Data().AddItem("stew", 2, 0);
    pc->EatItem(I("stew"), slot);
    EXPECT_EQ(Data().CountItemType("stew"), 1);
    EXPECT_EQ(Data().CountItemType("bowl"), 1);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Health), 100.f);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Hunger), 80.f);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Thirst), 0.f) << "a negative value lowers, never below 0";
    EXPECT_FLOAT_EQ(Data().GetTotalTimedBonus(BonusType::HungerUp), 50.f);
    EXPECT_FLOAT_EQ(pc->GetTotalBonus(BonusType::SpeedBoost), 0.25f);
    // Eating from a slot that holds something else does nothing.
    pc->EatItem(I("stew"), slot + 1);
    EXPECT_EQ(Data().CountItemType("stew"), 1);
}

TEST_F(CharacterItems, the_emptied_bowl_of_a_full_inventory_is_dropped_at_the_character_not_lost) {
    // Eating and using up one unit (drinking, an action's use) both give the container back.
    const std::pair<const char*, std::function<void(PlayerCharacter*, int)>> ways[] = {
        {"eat", [](PlayerCharacter* c, int slot) { c->EatItem(ItemData::Get("stew"), slot); }},
        {"use up", [](PlayerCharacter* c, int slot) { c->RemoveItem(slot); }},
    };
    int dropped = 0;
    for (auto& [name, use] : ways) {
        SCOPED_TRACE(name);
        // Only the inventory is emptied between the two ways. The bowl dropped by the first stays
        // on the ground, so the expected count is 1 and then 2.
        Data().inventory->Clear();
        for (int slot = 0; slot < PlayerData::inventory_size - 1; ++slot) Data().AddItemAt("stone", slot, 20, 0);
        // Two stews, so that using one leaves the slot occupied. With a single stew the slot would
        // come free and could take the bowl.
        Data().AddItemAt("stew", PlayerData::inventory_size - 1, 2, 0);
        use(pc, PlayerData::inventory_size - 1);
        EXPECT_EQ(Data().CountItemType("stew"), 1);
        EXPECT_EQ(Data().CountItemType("bowl"), 0);
        EXPECT_EQ(DroppedOf("bowl"), ++dropped);
    }
}

TEST_F(CharacterItems, dropping_a_slot_drops_the_whole_stack_and_an_equipped_item_drops_one) {
    int slot = Data().AddItem("wood", 7, 0);
    Item* seen = nullptr;
    pc->onDropItem.Add([&](Item* it) { seen = it; });
    pc->DropItem(slot);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
    EXPECT_EQ(DroppedOf("wood"), 7);
    ASSERT_TRUE(seen);
    pc->DropItem(-1);  // nothing selected: nothing happens
    Equip("axe");
    // Index 0 is the hand. The axe was equipped with its full durability of 10, so it is dropped
    // with 7 left.
    Data().AddEquipDurability(0, -3);
    pc->DropEquippedItem(0);
    EXPECT_FALSE(Data().GetEquippedItemSlot(0));
    ASSERT_EQ(DroppedOf("axe"), 1);
    // The wear of an item on the ground is kept in the record stored under its UID, so the axe has
    // to be found in the world first.
    std::shared_ptr<DroppedItemData> record;
    for (Item* item : Item::GetAll())
        if (item->data == I("axe")) record = Data().GetDroppedItem(item->GetUID());
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->durability, 7.f);
}

// The vest has no item_prefab, so there is nothing to put on the ground for it. Taking it off
// anyway would lose the item.
TEST_F(CharacterItems, an_equipped_item_without_a_ground_model_stays_equipped_when_dropped) {
    Equip("vest");
    pc->DropEquippedItem(ItemData::GetEquipIndex(EquipSlot::Body));
    EXPECT_TRUE(Data().GetEquippedItemSlot(ItemData::GetEquipIndex(EquipSlot::Body)));
    EXPECT_EQ(DroppedOf("vest"), 0);
}

TEST_F(CharacterItems, equip_moves_into_its_slot_and_unequip_needs_room) {
    // Durability 4 instead of the full 5, so that the last check can tell a helmet that kept its
    // wear from a new one.
    int slot = Data().AddItem("helmet", 1, 4);
    pc->EquipItem(I("helmet"), slot);
    const int head = ItemData::GetEquipIndex(EquipSlot::Head);
    ASSERT_TRUE(Data().GetEquippedItemSlot(head));
    EXPECT_EQ(Data().CountItemType("helmet"), 0);
    pc->EquipItem(I("wood"), 0);  // not equipment
    for (int s = 0; s < PlayerData::inventory_size; ++s) Data().AddItemAt("stone", s, 20, 0);
    pc->UnEquipItem(I("helmet"), head);
    EXPECT_TRUE(Data().GetEquippedItemSlot(head)) << "a full inventory keeps it equipped";
    // Removing all 20 stones frees slot 3 alone, so that is where the helmet has to turn up.
    Data().RemoveItemAt(3, 20);
    pc->UnEquipItem(I("helmet"), head);
    EXPECT_FALSE(Data().GetEquippedItemSlot(head));
    ASSERT_TRUE(Data().GetItemSlot(3));
    EXPECT_EQ(Data().GetItemSlot(3)->item_id, "helmet");
    EXPECT_FLOAT_EQ(Data().GetItemSlot(3)->durability, 4.f);
}

// The flag chooses the kind: true takes 1 from the weapon (axe 10 to 9) and leaves the helmet at
// 5, false takes 1 from the armour (helmet 5 to 4) and leaves the axe at 9. The vest has no
// durability type and stays at the 0 it was equipped with instead of going to -1.
TEST_F(CharacterItems, wear_by_use_touches_only_the_matching_kind_of_usage_count_items) {
    Equip("axe");     // weapon, usage count
    Equip("helmet");  // armour, usage count
    Equip("vest");    // armour without wear
    pc->UpdateAllEquippedItemsDurability(true, -1);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(1)->durability, 5.f);
    pc->UpdateAllEquippedItemsDurability(false, -1);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(1)->durability, 4.f);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(2)->durability, 0.f);
}

TEST_F(CharacterItems, gaining_fills_the_inventory_or_drops_what_does_not_fit) {
    pc->GainItem(I("wood"), 5, {1, 0, 0});
    EXPECT_EQ(Data().CountItemType("wood"), 5);
    for (int s = 0; s < PlayerData::inventory_size; ++s) Data().AddItemAt("stone", s, 20, 0);
    // There is no free slot and no berry stack to add to, so both units land on the ground.
    pc->GainItem(I("berry"), 2, {1, 0, 0});
    EXPECT_EQ(DroppedOf("berry"), 2);
    // A null item must be tolerated; getting past this call is the whole check.
    pc->GainItem(nullptr, 2, {});
}

TEST_F(CharacterItems, taking_a_dropped_item_locks_the_character_and_a_second_take_is_ignored) {
    Item* a = Item::Create(I("wood"), {0.5f, 0, 0}, 3, 0);
    Item* b = Item::Create(I("stone"), {-0.5f, 0, 0}, 2, 0);
    // Counts the event, which the ignored second call must not raise.
    int took = 0;
    pc->onTakeItem.Add([&](Item*) { ++took; });
    pc->TakeItem(a);
    EXPECT_TRUE(pc->is_action) << "the lock is set inside the call";
    pc->TakeItem(b);
    EXPECT_EQ(took, 1);
    // The wait has to end between 0.38 and 0.43 s after the call: the wood is not in the inventory
    // yet here, and it is 0.05 s later, when the lock is gone too.
    Seconds(0.38f);
    EXPECT_EQ(Data().CountItemType("wood"), 0);
    Seconds(0.05f);
    EXPECT_EQ(Data().CountItemType("wood"), 3);
    EXPECT_FALSE(pc->is_action);
    EXPECT_EQ(Data().CountItemType("stone"), 0);
}

TEST_F(CharacterItems, an_item_taken_by_someone_else_during_the_wait_is_not_given_twice) {
    Item* a = Item::Create(I("wood"), {0.5f, 0, 0}, 3, 0);
    pc->TakeItem(a);
    // Hands over the 3 wood right away, while the character is still waiting. When the wait ends
    // the item must be found taken: the total stays 3 instead of becoming 6, and the lock is
    // released although there was nothing left to give.
    a->TakeItem();
    Seconds(0.5f);
    EXPECT_EQ(Data().CountItemType("wood"), 3);
    EXPECT_FALSE(pc->is_action);
}

// ---- Fishing ----

class Fishing : public CharacterPackTest {
protected:
    // The default position is 2 from the origin, inside the template's use range of 3. A spot
    // starts with 2 units, which the remaining counts in these tests are reckoned from.
    ItemProvider* Spot(const Vec3& pos = {2, 0, 0}) {
        SceneObject* o = world->GetEngine().Content().Get<Template>("Templates/FishSpot")->Instantiate(
            S(), pos, Math::kIdentity);
        return o->GetComponent<ItemProvider>();
    }
};

TEST_F(Fishing, a_still_character_catches_once_after_the_cast_and_the_wait) {
    ItemProvider* spot = Spot();
    pc->FishItem(spot, 1);
    EXPECT_TRUE(pc->IsBusy()) << "the cast locks at once";
    EXPECT_TRUE(pc->IsFishing());
    Seconds(0.45f);
    EXPECT_FALSE(pc->IsBusy()) << "the wait is not locked";
    EXPECT_TRUE(pc->IsFishing());
    Seconds(3.f);  // the wait counts 150 steps of 0.02 s: it lasts at least 3 s
    EXPECT_EQ(Data().CountItemType("fish"), 0);
    Seconds(5.f);
    EXPECT_FALSE(pc->IsFishing());
    EXPECT_EQ(Data().CountItemType("fish"), 1);
    EXPECT_EQ(spot->GetNbItem(), 1);
    Seconds(5.f);
    EXPECT_EQ(Data().CountItemType("fish"), 1) << "one catch per cast";
}

// What happens to the character or the provider during the wait, and what the catch is then.
TEST_F(Fishing, the_catch_needs_a_still_character_and_a_provider_still_there_with_a_unit) {
    struct Case {
        const char* name;
        // Runs one second after the cast began, when the lock of the cast is over and the wait is
        // under way.
        std::function<void(PlayerCharacter*, ItemProvider*, Scene&)> meanwhile;
        int fish;
        int units_left;  // -1: the provider is gone
    };
    // A spot starts with 2 units. When one is taken during the wait, the catch still gets the
    // other: 1 fish and 0 units left.
    const Case cases[] = {
        {"walking away", [](PlayerCharacter* pc, ItemProvider*, Scene&) { pc->MoveTo({-8, 0, 0}); }, 0, 2},
        {"the last units taken", [](PlayerCharacter*, ItemProvider* p, Scene&) { p->RemoveItem(); p->RemoveItem(); },
         0, 0},
        {"the provider removed", [](PlayerCharacter*, ItemProvider* p, Scene& s) { s.Destroy(&p->GetSceneObject()); },
         0, -1},
        {"one unit of two taken", [](PlayerCharacter*, ItemProvider* p, Scene&) { p->RemoveItem(); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().inventory->Clear();
        // The first case walks off towards x = -8, out of reach of the next spot.
        pc->Teleport({0, 0, 0});
        ItemProvider* spot = Spot();
        // Becomes null once the provider is destroyed, so the checks after the wait do not go
        // through the raw pointer, which dangles in the third case.
        Ref<ItemProvider> handle(spot);
        pc->FishItem(spot, 1);
        ASSERT_TRUE(pc->IsFishing());
        Seconds(1.f);
        c.meanwhile(pc, spot, S());
        Seconds(8.f);
        EXPECT_FALSE(pc->IsFishing());
        EXPECT_EQ(Data().CountItemType("fish"), c.fish);
        if (c.units_left < 0) {
            EXPECT_EQ(handle.Get(), nullptr);
        } else if (ItemProvider* p = handle.Get()) {
            EXPECT_EQ(p->GetNbItem(), c.units_left);
            S().Destroy(&p->GetSceneObject());
        }
        // One frame for the destruction to be carried out before the next case sets up its own
        // spot.
        world->Frames(1);
    }
}

TEST_F(Fishing, no_cast_while_busy_or_already_fishing_or_for_nothing) {
    ItemProvider* spot = Spot();
    // Busy with a take: no cast at all.
    pc->TakeItem(Item::Create(I("wood"), {0.5f, 0, 0}, 1, 0));
    pc->FishItem(spot, 1);
    EXPECT_FALSE(pc->IsFishing());
    // Long enough for the take to end, after which a cast is accepted.
    Seconds(0.5f);
    // A second cast during the wait would catch twice from one provider.
    pc->FishItem(spot, 1);
    Seconds(1.f);
    pc->FishItem(spot, 1);
    Seconds(8.f);
    EXPECT_EQ(Data().CountItemType("fish"), 1);
    EXPECT_EQ(spot->GetNbItem(), 1);
    // An empty provider, no catch asked for, no provider.
    spot->RemoveItem();
    // The single catch left one unit and that was just removed, so this spot is empty.
    pc->FishItem(spot, 1);
    EXPECT_FALSE(pc->IsFishing());
    pc->FishItem(Spot(), 0);
    pc->FishItem(nullptr, 1);
    EXPECT_FALSE(pc->IsFishing());
    EXPECT_FALSE(pc->IsBusy());
}

}  // namespace
}  // namespace Tarnwick
