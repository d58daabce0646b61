#include <algorithm>
#include <filesystem>
#include <string>

#include "actions/ActionPack.h"
#include "actions/MAction.h"
#include "engine/ui/Text.h"
#include "game/TheGame.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ReadPanel.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Firepit.h"
#include "world/ItemProvider.h"
#include "world/Plant.h"
#include "world/Trap.h"

namespace Tarnwick {
namespace {

namespace fs = std::filesystem;

// One day of play in the camp: every action run the way the player runs it. World objects are
// clicked (the character walks there and uses them: merges with the selected slot and automatic
// actions happen then); what the world and item menus offer is pressed as their buttons do
// (the condition asked again just before the action); slots are merged as the bars merge them.
class DayInTheLifeTest : public ActionPackTest {
protected:
    void SetUp() override {
        SaveSystem::Reset();
        ActionPackTest::SetUp();
        if (HasFatalFailure()) return;
        SceneObject* ui = S().CreateObject("UI");
        ui->AddComponent<TheUI>();
        inventory = MakeBar<InventoryBar>("InventoryBar", ItemSlotType::Inventory, 15);
        equipment = MakeBar<EquipBar>("EquipBar", ItemSlotType::Equipment, 4);
        storage = MakeBar<StorageBar>("StorageBar", ItemSlotType::Storage, 6);
        animator = AddAnimation();
        SceneObject* p = S().CreateObject("ReadPanel");
        title = S().CreateObject("Title")->AddComponent<Text>();
        desc = S().CreateObject("Desc")->AddComponent<Text>();
        auto* panel = p->AddComponent<ReadPanel>();
        panel->title = title;
        panel->desc = desc;
        world->Frames(1);
    }
    void TearDown() override {
        ActionPackTest::TearDown();
        SaveSystem::Reset();
    }
    template <typename Bar>
    Bar* MakeBar(const char* name, ItemSlotType type, int n) {
        SceneObject* o = S().CreateObject(name);
        auto* bar = o->AddComponent<Bar>();
        for (int i = 0; i < n; ++i) {
            auto* slot = S().CreateObject("Slot")->AddComponent<ItemSlot>();
            slot->type = type;
            slot->index = i;
            bar->slots.emplace_back(slot);
        }
        return bar;
    }
    // The bars show the record, as they do every 0.1 s.
    void Redraw() {
        for (SlotBar* bar : {static_cast<SlotBar*>(inventory), static_cast<SlotBar*>(equipment)})
            for (auto& s : bar->slots) {
                ItemSlot* slot = s.Get();
                InventoryItemRef r =
                    slot->type == ItemSlotType::Equipment ? Data().GetEquippedItemSlot(slot->index) : Data().GetItemSlot(slot->index);
                slot->SetSlot(r ? ItemData::Get(r->item_id) : nullptr, r ? r->quantity : 0, r ? r->durability : 0.f,
                              bar->selected_slot == slot->index);
            }
    }
    ItemSlot* Bar(ItemSlotType type, int index) {
        Redraw();
        return (type == ItemSlotType::Equipment ? static_cast<SlotBar*>(equipment) : inventory)->GetSlot(index);
    }
    // Frames until the character has stopped walking and acting (at most `limit` seconds).
    void Settle(float limit = 12.f) {
        const double t0 = world->GetEngine().Now();
        world->Frames(2);
        while ((pc->auto_move || pc->IsBusy()) && world->GetEngine().Now() - t0 < limit) world->Frames(1);
        world->Frames(1);
        Redraw();
    }
    // A click on a world object: walk there and use it.
    void Click(const std::string& name) { Click(Obj(name), name); }
    void Click(Selectable* s, const std::string& name) {
        ASSERT_TRUE(s) << name;
        animator->ClearLog();
        Redraw();
        pc->OnClickObject(s, s->GetPosition());
        Settle();
    }
    // A click on the object with an inventory slot selected.
    void ClickWith(int slot, const std::string& name) {
        inventory->selected_slot = slot;
        Click(name);
        EXPECT_FALSE(inventory->HasSlotSelected()) << "a merge cancels the selection";
        inventory->CancelSelection();
    }
    // A button of the world menu opened at the object.
    void PressWorld(const std::string& name, const std::string& action) { PressWorld(Obj(name), name, action); }
    void PressWorld(Selectable* s, const std::string& name, const std::string& action) {
        ASSERT_TRUE(s) << name;
        const SAction* a = A(action);
        ASSERT_TRUE(a) << action;
        pc->FaceTorward(s->GetPosition());
        animator->ClearLog();
        ASSERT_TRUE(a->CanDoAction(pc, s)) << action << " on " << name;
        a->DoAction(pc, s);
        Settle();
    }
    // A button of the item menu opened on a slot.
    void PressItem(ItemSlotType type, int index, const std::string& action) {
        ItemSlot* slot = Bar(type, index);
        const SAction* a = A(action);
        ASSERT_TRUE(a && slot) << action;
        TheUI::Get()->CancelSelection();
        animator->ClearLog();
        ASSERT_TRUE(a->CanDoAction(pc, slot)) << action << " on slot " << index;
        a->DoAction(pc, slot);
        Settle();
    }
    // Slot B selected, slot A clicked: A's merge for B's item first, then B's for A's.
    void MergeSlots(int selected, int clicked) {
        ItemSlot* b = Bar(ItemSlotType::Inventory, selected);
        ItemSlot* a = Bar(ItemSlotType::Inventory, clicked);
        const MAction* a1 = a->GetItem()->FindMergeAction(b->GetItem());
        const MAction* a2 = b->GetItem()->FindMergeAction(a->GetItem());
        if (a1 && a1->CanDoAction(pc, b)) {
            a1->DoAction(pc, a, b);
        } else if (a2 && a2->CanDoAction(pc, a)) {
            a2->DoAction(pc, b, a);
        } else {
            ADD_FAILURE() << "no merge between slots " << selected << " and " << clicked;
        }
        TheUI::Get()->CancelSelection();
        Redraw();
    }
    void BuildAt(const Vec3& pos) {
        ASSERT_TRUE(pc->IsBuildMode());
        pc->TryBuildAt(pos);
        Settle();
        EXPECT_FALSE(pc->IsBuildMode());
    }
    float Attr(AttributeType t) { return Data().GetAttributeValue(t); }
    // The animator was asked for the trigger during the last step.
    bool Raised(const std::string& trigger) {
        const auto& log = animator->Log();
        return std::find(log.begin(), log.end(), "trigger " + trigger) != log.end();
    }
    std::string StoredAt(const std::string& box, int slot) {
        InventoryItemRef r = PlayerData::GetStoredItemSlot(Data().GetStoredData(box), slot);
        return r && r->quantity > 0 ? r->item_id + " x" + std::to_string(r->quantity) : "-";
    }
    int Dropped(const std::string& id) {
        int n = 0;
        if (Data().dropped_items)
            for (auto& [uid, d] : *Data().dropped_items) n += d && d->item_id == id ? d->quantity : 0;
        return n;
    }

    InventoryBar* inventory = nullptr;
    EquipBar* equipment = nullptr;
    StorageBar* storage = nullptr;
    Animator* animator = nullptr;
    Text* title = nullptr;
    Text* desc = nullptr;
};

TEST_F(DayInTheLifeTest, every_action_through_the_players_own_paths_then_an_identical_save_and_load) {
    // The morning: what the pack holds, a lit fire.
    const char* start[][2] = {{"page", "1"}, {"wood", "4"}, {"raw", "1"}, {"seed", "2"}, {"kit", "1"},
                              {"bottle", "1"}, {"knife", "1"}, {"shovel", "1"}, {"can", "1"}, {"berry", "4"},
                              {"rod", "1"}, {"empty_can", "1"}};
    for (int i = 0; i < 12; ++i) Give(start[i][0], std::stoi(start[i][1]), i);
    Data().GetItemSlot(4)->durability = 40.f;
    for (AttributeType t : {AttributeType::Health, AttributeType::Hunger, AttributeType::Thirst, AttributeType::Happiness})
        Data().SetAttributeValue(t, 40.f);
    Comp<Firepit>("Fire")->AddFuel(6);
    Comp<ItemProvider>("Pond")->nb_item = 3;
    Comp<ItemProvider>("Fishing")->nb_item = 2;

    // Read the page.
    PressItem(ItemSlotType::Inventory, 0, "read");
    EXPECT_EQ(title->GetText(), "Page one");
    EXPECT_EQ(desc->GetText(), "The pond is to the west.");

    // Split the berries, eat one.
    PressItem(ItemSlotType::Inventory, 9, "split");
    EXPECT_EQ(InvAt(9), "berry x2");
    EXPECT_EQ(InvAt(12), "berry x2");
    PressItem(ItemSlotType::Inventory, 9, "eat");
    EXPECT_EQ(InvAt(9), "berry x1");
    EXPECT_FLOAT_EQ(Attr(AttributeType::Hunger), 46.f);

    // Carve a bowl: the wood selected, the knife clicked.
    MergeSlots(1, 6);
    EXPECT_EQ(InvAt(1), "wood x3");
    EXPECT_EQ(InvAt(6), "knife x1");
    EXPECT_EQ(Count("bowl"), 1);

    // Equip the shovel and dig the mound by clicking it.
    PressItem(ItemSlotType::Inventory, 7, "equip");
    EXPECT_EQ(EqAt(0), "shovel x1");
    Click("Mound");
    EXPECT_TRUE(Raised("Dig"));
    EXPECT_TRUE(Data().IsObjectRemoved("mound1"));
    EXPECT_EQ(Dropped("stone"), 1);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);

    // The bush: harvest its fruit, then water it with the can, then cut it back.
    Comp<Plant>("Bush")->has_fruit = true;
    Click("Bush");
    EXPECT_TRUE(Raised("Take"));
    EXPECT_EQ(Count("berry"), 4);
    PressItem(ItemSlotType::Inventory, 8, "equip");
    EXPECT_EQ(EqAt(0), "can x1");
    Click("Bush");
    EXPECT_TRUE(Raised("Water"));
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 4.f);
    EXPECT_TRUE(Comp<Plant>("Bush")->HasWater());
    PressItem(ItemSlotType::Equipment, 0, "equip");
    EXPECT_EQ(EqAt(0), "-");
    Click("Bush");
    world->Frames(2);
    ASSERT_TRUE(Obj("Bush") == nullptr || Comp<Plant>("Bush")->growth_stage == 0);
    EXPECT_EQ(Dropped("wood"), 1);
    EXPECT_EQ(Dropped("stone"), 2);
    ASSERT_TRUE(Data().sowed_plants);
    ASSERT_EQ(Data().sowed_plants->Count(), 1);
    EXPECT_EQ(Data().sowed_plants->begin()->second->growth_stage, 0);

    // At the fire: feed it, cook.
    const float fuel = Comp<Firepit>("Fire")->fuel;
    ClickWith(1, "Fire");
    EXPECT_EQ(InvAt(1), "wood x2");
    EXPECT_NEAR(Comp<Firepit>("Fire")->fuel, fuel + 2.f, 0.1f);
    ClickWith(2, "Fire");
    EXPECT_EQ(Count("raw"), 0);
    EXPECT_EQ(InvAt(2), "cooked x1");

    // At the pond: fill the bottle from it, drink from it, fill the empty can held in the hand.
    ClickWith(5, "Pond");
    EXPECT_EQ(Count("bottle"), 0);
    EXPECT_EQ(Count("water"), 1);
    EXPECT_EQ(Comp<ItemProvider>("Pond")->nb_item, 2);
    PressWorld("Pond", "drink");
    EXPECT_TRUE(Raised("Take"));
    EXPECT_FLOAT_EQ(Attr(AttributeType::Thirst), 70.f);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Happiness), 44.f);
    PressItem(ItemSlotType::Inventory, 11, "equip");
    PressItem(ItemSlotType::Equipment, 0, "fill");
    EXPECT_EQ(EqAt(0), "full_can x1");

    // Fish at the spot with the rod in hand.
    PressItem(ItemSlotType::Inventory, 10, "equip");
    EXPECT_EQ(EqAt(0), "rod x1");
    Click("Fishing");
    PressWorld("Fishing", "fish");
    EXPECT_TRUE(pc->IsFishing());
    for (int i = 0; i < 900 && pc->IsFishing(); ++i) world->Frames(1);  // the cast, then the wait
    EXPECT_FALSE(pc->IsFishing());
    EXPECT_EQ(Count("fish"), 1);
    EXPECT_EQ(Comp<ItemProvider>("Fishing")->nb_item, 1);

    // The snare by the camp has caught something: set it again from its menu.
    Trap* snare = Comp<Trap>("Snare");
    snare->Trigger(nullptr);
    ASSERT_FALSE(snare->IsActive());
    Click("Snare");
    PressWorld("Snare", "set_trap");
    EXPECT_TRUE(snare->IsActive());

    // The chest opens on a click; the bowl is put away in it.
    Click("Chest");
    ASSERT_TRUE(storage->IsVisible());
    EXPECT_EQ(storage->GetStorageUID(), "chest1");
    EXPECT_EQ(storage->max_items, 6);
    const int bowl = Data().GetFirstItemSlot("bowl", 1);
    ASSERT_GE(bowl, 0);
    storage->SwapSlot(storage->GetSlot(0), Bar(ItemSlotType::Inventory, bowl));
    EXPECT_EQ(Count("bowl"), 0);
    EXPECT_EQ(StoredAt("chest1", 0), "bowl x1");

    // Chop the log from its menu; the stump is cut up by clicking it.
    ASSERT_FALSE(Data().IsObjectRemoved("log1"));
    // (The log's own automatic action would cut it up on a click: its menu is opened from afar.)
    PressWorld("Log", "attack");
    for (int i = 0; i < 1200 && !Data().IsObjectRemoved("log1"); ++i) world->Frames(1);
    Settle();
    EXPECT_TRUE(Data().IsObjectRemoved("log1"));
    EXPECT_EQ(Dropped("wood"), 2);
    Click("Stump");
    Seconds(0.6f);
    EXPECT_TRUE(Data().IsObjectRemoved("stump1"));
    EXPECT_EQ(Dropped("wood"), 4);

    // Build the box from the kit, take it back: the kit keeps its wear.
    PressItem(ItemSlotType::Inventory, 4, "build");
    BuildAt({4, 0, 4});
    EXPECT_EQ(Count("kit"), 0);
    ASSERT_TRUE(Data().built_constructions);
    ASSERT_EQ(Data().built_constructions->Count(), 1);
    const std::string box_uid = Data().built_constructions->begin()->first;
    EXPECT_FLOAT_EQ(Data().built_constructions->begin()->second->durability, 40.f);
    Construction* box = Construction::GetByUID(box_uid);
    ASSERT_TRUE(box);
    Click(box->GetSelectable(), "box");
    PressWorld(box->GetSelectable(), "box", "take");
    EXPECT_EQ(Data().built_constructions->Count(), 0);
    const int kit = Data().GetFirstItemSlot("kit", 1);
    ASSERT_GE(kit, 0);
    EXPECT_FLOAT_EQ(Data().GetItemSlot(kit)->durability, 40.f);

    // Sow a seed, then dig the young plant up again with the shovel from the hand.
    PressItem(ItemSlotType::Inventory, 3, "plant");
    BuildAt({-4, 0, 4.5f});
    EXPECT_EQ(InvAt(3), "seed x1");
    ASSERT_EQ(Data().sowed_plants->Count(), 2);
    PressItem(ItemSlotType::Inventory, Data().GetFirstItemSlot("shovel", 1), "equip");
    EXPECT_EQ(EqAt(0), "shovel x1");
    pc->OnClickFloor({-4, 0, 3.2f});
    Settle();
    PressItem(ItemSlotType::Equipment, 0, "dig");
    EXPECT_TRUE(Raised("Dig"));
    world->Frames(2);
    EXPECT_EQ(Data().sowed_plants->Count(), 1);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 8.f);

    // Drop the wood that is left.
    const int wood = Data().GetFirstItemSlot("wood", 20);
    ASSERT_GE(wood, 0);
    PressItem(ItemSlotType::Inventory, wood, "drop");
    EXPECT_EQ(Count("wood"), 0);
    EXPECT_EQ(Dropped("wood"), 6);

    // Evening: sleep in the bed, woken by walking off.
    Click("Bed");
    Seconds(1.f);  // standing still
    PressWorld("Bed", "sleep");
    EXPECT_TRUE(pc->IsSleeping());
    EXPECT_FLOAT_EQ(TheGame::Get()->speed_multiplier, 4.f);
    pc->OnClickFloor({0, 0, 0});
    Settle();
    EXPECT_FALSE(pc->IsSleeping());

    // Save, load, save: the same record, byte for byte apart from the save time.
    TheGame::Get()->Save();
    const fs::path file = SaveSystem::PathOf(Data().filename);
    const std::string first = ReadBytes(file);
    ASSERT_FALSE(first.empty());
    PlayerData::Unload();
    SaveSystem::Reset();
    PlayerData::Load("player");
    ASSERT_NE(PlayerData::Get(), nullptr);
    ASSERT_TRUE(world->GetEngine().LoadScene("Camp"));
    world->GetEngine().Frame(0.f);
    EXPECT_EQ(Count("kit"), 1);
    EXPECT_EQ(Count("cooked"), 1);
    EXPECT_EQ(StoredAt("chest1", 0), "bowl x1");
    EXPECT_TRUE(Data().IsObjectRemoved("mound1"));
    EXPECT_EQ(S().FindObject("Mound"), nullptr);
    TheGame::Get()->Save();
    const std::string second = ReadBytes(file);
    std::string error;
    auto reread = SaveFormat::Read(first, error);
    ASSERT_NE(reread, nullptr) << error;
    reread->last_save = Data().last_save;
    EXPECT_EQ(SaveFormat::Write(*reread), second);
}

}  // namespace
}  // namespace Tarnwick
