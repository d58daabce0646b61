/*
 * Builds a throwaway game world on disk and gives tests short helpers to act on it. The table of
 * path and JSON pairs is written to a temporary folder, a world is opened on that folder, and the
 * camp scene is loaded with one character in it. The player record is the state the helpers share:
 * some write items straight into it, the slot builders copy from it into slot objects, and the
 * text helpers read it back for comparison. A test therefore fills the record first, builds slots
 * next, runs an action, then reads the record or the scene objects again. A slot is a copy taken
 * when it is built, so a later change to the record calls for a new one.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actions/MAction.h"
#include "actions/SAction.h"
#include "data/AttributeData.h"
#include "data/ItemData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterAnim.h"
#include "state/PlayerData.h"
#include "support/CharacterScene.h"
#include "support/GameWorldTest.h"
#include "support/TestWorld.h"
#include "ui/ItemSlot.h"
#include "world/Selectable.h"

namespace Tarnwick {

// A small world with one of every action and one object of every kind the actions work on:
// a fire, a pond, a fishing spot, a berry bush, a dig mound, a box to take back, a bed, a log,
// a snare, a storage chest, a stump. The character stands at the origin; every object but the stump is within 4 m of it.
inline const char* const kActionPack[][2] = {
    {"Groups/fire.json", R"({"$type": "GroupData", "title": "Fire"})"},
    {"Groups/water.json", R"({"$type": "GroupData", "title": "Water"})"},
    {"Groups/blade.json", R"({"$type": "GroupData", "title": "Blade"})"},
    {"Groups/digging.json", R"({"$type": "GroupData", "title": "Digging"})"},
    {"Groups/watering.json", R"({"$type": "GroupData", "title": "Watering"})"},
    {"Groups/rod.json", R"({"$type": "GroupData", "title": "Rod"})"},
    {"Actions/add_fuel.json", R"({"$type": "ActionAddFuel", "title": "Add fuel", "merge_target": "Groups/fire"})"},
    {"Actions/attack.json", R"({"$type": "ActionAttack", "title": "Chop"})"},
    {"Actions/build.json", R"({"$type": "ActionBuild", "title": "Build"})"},
    {"Actions/cook.json", R"({"$type": "ActionCook", "title": "Cook", "merge_target": "Groups/fire", "cooked_item": "Items/cooked"})"},
    {"Actions/carve.json", R"({"$type": "ActionCut", "title": "Carve", "merge_target": "Groups/blade", "cut_item": "Items/bowl"})"},
    {"Actions/cut_plant.json", R"({"$type": "ActionCutPlant", "title": "Cut", "loots": ["Items/wood", "Items/stone"]})"},
    {"Actions/destroy.json", R"({"$type": "ActionDestroy", "title": "Cut up", "animation": "Attack"})"},
    {"Actions/dig.json", R"({"$type": "ActionDig", "title": "Dig"})"},
    {"Actions/dig_auto.json", R"({"$type": "ActionDigAuto", "title": "Dig", "required_item": "Groups/digging"})"},
    {"Actions/drink.json", R"({"$type": "ActionDrinkPond", "title": "Drink", "drink_hp": 1, "drink_hunger": -2,
        "drink_thirst": 30, "drink_happiness": 4})"},
    {"Actions/drop.json", R"({"$type": "ActionDrop", "title": "Drop"})"},
    {"Actions/eat.json", R"({"$type": "ActionEat", "title": "Eat"})"},
    {"Actions/equip.json", R"({"$type": "ActionEquip", "title": "Equip"})"},
    {"Actions/fill.json", R"({"$type": "ActionFill", "title": "Fill", "merge_target": "Groups/water", "filled_item": "Items/full_can", "fill_range": 4})"},
    {"Actions/fill_provider.json", R"({"$type": "ActionFillProvider", "title": "Fill", "merge_target": "Groups/water", "fill_range": 4})"},
    {"Actions/fish.json", R"({"$type": "ActionFish", "title": "Fish", "fishing_rod": "Groups/rod"})"},
    {"Actions/harvest.json", R"({"$type": "ActionHarvest", "title": "Harvest"})"},
    {"Actions/plant.json", R"({"$type": "ActionPlant", "title": "Plant"})"},
    {"Actions/read.json", R"({"$type": "ActionRead", "title": "Read"})"},
    {"Actions/set_trap.json", R"({"$type": "ActionSetTrap", "title": "Set"})"},
    {"Actions/sleep.json", R"({"$type": "ActionSleep", "title": "Sleep", "sleep_speed_mult": 4})"},
    {"Actions/split.json", R"({"$type": "ActionSplit", "title": "Split"})"},
    {"Actions/storage.json", R"({"$type": "ActionStorage", "title": "Open", "max_storage": 6})"},
    {"Actions/take.json", R"({"$type": "ActionTake", "title": "Pick up"})"},
    {"Actions/water.json", R"({"$type": "ActionWaterPlant", "title": "Water", "required_item": "Groups/watering"})"},

    {"Items/wood.json", R"({"$type": "ItemData", "id": "wood", "inventory_max": 20, "item_prefab": "Templates/Loot",
        "actions": ["Actions/add_fuel", "Actions/carve", "Actions/drop", "Actions/split"]})"},
    {"Items/stone.json", R"({"$type": "ItemData", "id": "stone", "inventory_max": 20, "item_prefab": "Templates/Loot"})"},
    {"Items/berry.json", R"({"$type": "ItemData", "id": "berry", "type": "Consumable", "inventory_max": 20,
        "durability_type": "Spoilage", "durability": 30, "eat_hunger": 6, "item_prefab": "Templates/Loot",
        "actions": ["Actions/eat", "Actions/split"]})"},
    {"Items/raw.json", R"({"$type": "ItemData", "id": "raw", "type": "Consumable", "inventory_max": 10, "actions": ["Actions/cook"]})"},
    {"Items/cooked.json", R"({"$type": "ItemData", "id": "cooked", "type": "Consumable", "inventory_max": 10,
        "durability_type": "Spoilage", "durability": 48, "eat_hunger": 30})"},
    {"Items/bowl.json", R"({"$type": "ItemData", "id": "bowl", "inventory_max": 5})"},
    {"Items/knife.json", R"({"$type": "ItemData", "id": "knife", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/blade"], "equip_slot": "Hand", "durability_type": "UsageCount", "durability": 20})"},
    {"Items/shovel.json", R"({"$type": "ItemData", "id": "shovel", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/digging"], "equip_slot": "Hand", "durability_type": "UsageCount", "durability": 10,
        "item_prefab": "Templates/Loot", "actions": ["Actions/equip", "Actions/dig", "Actions/drop"]})"},
    {"Items/helmet.json", R"({"$type": "ItemData", "id": "helmet", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Head", "item_prefab": "Templates/Loot", "actions": ["Actions/equip"]})"},
    {"Items/can.json", R"({"$type": "ItemData", "id": "can", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/watering"], "equip_slot": "Hand", "durability_type": "UsageCount", "durability": 5})"},
    {"Items/full_can.json", R"({"$type": "ItemData", "id": "full_can", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/watering"], "equip_slot": "Hand", "container_data": "Items/empty_can"})"},
    {"Items/empty_can.json", R"({"$type": "ItemData", "id": "empty_can", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Hand", "actions": ["Actions/fill"]})"},
    {"Items/bottle.json", R"({"$type": "ItemData", "id": "bottle", "inventory_max": 5, "actions": ["Actions/fill_provider"]})"},
    {"Items/water.json", R"({"$type": "ItemData", "id": "water", "type": "Consumable", "inventory_max": 5,
        "eat_thirst": 20, "container_data": "Items/bottle"})"},
    {"Items/rod.json", R"({"$type": "ItemData", "id": "rod", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/rod"], "equip_slot": "Hand"})"},
    {"Items/fish.json", R"({"$type": "ItemData", "id": "fish", "type": "Consumable", "inventory_max": 10})"},
    {"Items/kit.json", R"({"$type": "ItemData", "id": "kit", "inventory_max": 1, "durability_type": "UsageTime",
        "durability": 100, "construction_data": "Constructions/box", "actions": ["Actions/build"]})"},
    {"Items/seed.json", R"({"$type": "ItemData", "id": "seed", "inventory_max": 20, "plant_data": "Plants/bush",
        "actions": ["Actions/plant"]})"},
    {"Items/page.json", R"({"$type": "ItemData", "id": "page", "title": "Page one", "desc": "The pond is to the west.",
        "inventory_max": 1, "actions": ["Actions/read"]})"},

    {"Constructions/box.json", R"({"$type": "ConstructionData", "id": "box", "construction_prefab": "Templates/Box",
        "take_item_data": "Items/kit"})"},
    {"Constructions/fire.json", R"({"$type": "ConstructionData", "id": "fire", "construction_prefab": "Templates/Fire"})"},
    {"Constructions/bed.json", R"({"$type": "ConstructionData", "id": "bed", "construction_prefab": "Templates/Bed"})"},
    {"Plants/bush.json", R"({"$type": "PlantData", "id": "bush", "plant_prefab": "Templates/Bush1",
        "growth_stage_prefabs": ["Templates/Bush0", "Templates/Bush1"]})"},

    {"Templates/Loot.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1}, {"$type": "Item"},
        {"$type": "SphereCollider", "radius": 0.3, "is_trigger": true}]})"},
    {"Templates/Box.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/take"]},
        {"$type": "Buildable"}, {"$type": "Construction", "data": "Constructions/box"},
        {"$type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.5, 0.5, 0.5], "is_trigger": true}]})"},
    {"Templates/Fire.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2}, {"$type": "Buildable"},
        {"$type": "Construction", "data": "Constructions/fire"},
        {"$type": "Firepit", "fire_group": "Groups/fire", "start_fuel": 3, "wood_add_fuel": 2}]})"},
    {"Templates/Bed.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/sleep"]},
        {"$type": "Buildable"}, {"$type": "Construction", "data": "Constructions/bed"}]})"},
    {"Templates/Bush0.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2,
         "actions": ["Actions/harvest", "Actions/water", "Actions/cut_plant"]},
        {"$type": "Buildable"}, {"$type": "Destructible", "hp": 5, "attack_by_default": false},
        {"$type": "Plant", "data": "Plants/bush", "grow_time": 100, "fruit": "Items/berry", "fruit_grow_time": 100}]})"},
    {"Templates/Bush1.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2,
         "actions": ["Actions/harvest", "Actions/water", "Actions/cut_plant"]},
        {"$type": "Buildable"}, {"$type": "Destructible", "hp": 5, "attack_by_default": false},
        {"$type": "Plant", "data": "Plants/bush", "growth_stage": 1, "grow_time": 100, "fruit": "Items/berry",
         "fruit_grow_time": 100}]})"},
    {"Templates/Mound.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/dig_auto"]},
        {"$type": "Destructible", "hp": 1, "attack_by_default": false, "loots": ["Items/stone"]}, {"$type": "DigSpot"}]})"},
    {"Templates/Log.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/destroy", "Actions/attack"]},
        {"$type": "Destructible", "hp": 10, "attack_by_default": false, "loots": ["Items/wood"]},
        {"$type": "BoxCollider", "center": [0, 0.3, 0], "size": [2, 0.6, 0.6]}]})"},
    {"Templates/Snare.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/set_trap"]},
        {"$type": "Trap", "damage": 10}]})"},
    {"Templates/Stump.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "actions": ["Actions/destroy"]},
        {"$type": "Destructible", "hp": 10, "attack_by_default": false, "loots": ["Items/wood", "Items/wood"]}]})"},
    {"Attributes/health.json", R"({"$type": "AttributeData", "type": "Health", "value_per_hour": 0, "max_value": 100})"},
    {"Attributes/hunger.json", R"({"$type": "AttributeData", "type": "Hunger", "value_per_hour": 0, "max_value": 100})"},
    {"Attributes/thirst.json", R"({"$type": "AttributeData", "type": "Thirst", "value_per_hour": 0, "max_value": 100})"},
    {"Attributes/happiness.json", R"({"$type": "AttributeData", "type": "Happiness", "value_per_hour": 0, "max_value": 50})"},
    {"Anim/Character.json", R"({"$type": "AnimatorController", "entry": "Idle", "states": [{"name": "Idle"}],
        "parameters": [{"name": "Take", "type": "Trigger"}, {"name": "Dig", "type": "Trigger"},
                       {"name": "Water", "type": "Trigger"}, {"name": "Grab", "type": "Trigger"}]})"},
    {"Settings/Game.json", R"({"$type": "GameData", "game_time_mult": 24})"},
    {"Scenes/Camp.json", R"({"$type": "Scene", "objects": [
        {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/Game"}, {"$type": "TheGame"}]},
        {"name": "Ground", "layer": 9, "position": [0, -0.5, 0],
         "components": [{"$type": "BoxCollider", "size": [60, 1, 60]}]},
        {"template": "Templates/Fire", "name": "Fire", "position": [3, 0, 0], "overrides": {"UniqueID": {"unique_id": "fire1"}}},
        {"name": "Pond", "position": [-3, 0, 0], "components": [{"$type": "UniqueID", "unique_id": "pond1"},
          {"$type": "Selectable", "use_range": 3, "groups": ["Groups/water"], "actions": ["Actions/drink"]},
          {"$type": "ItemProvider", "item": "Items/water", "item_max": 3, "item_spawn_time": 1000}]},
        {"name": "Fishing", "position": [0, 0, -4], "components": [{"$type": "UniqueID", "unique_id": "spot1"},
          {"$type": "Selectable", "use_range": 4, "actions": ["Actions/fish"]},
          {"$type": "ItemProvider", "item": "Items/fish", "item_max": 2, "item_spawn_time": 1000}]},
        {"template": "Templates/Bush1", "name": "Bush", "position": [0, 0, 3], "overrides": {"UniqueID": {"unique_id": "bush1"}}},
        {"template": "Templates/Mound", "name": "Mound", "position": [2.5, 0, 3], "overrides": {"UniqueID": {"unique_id": "mound1"}}},
        {"template": "Templates/Box", "name": "Box", "position": [-2.5, 0, 3], "overrides": {"UniqueID": {"unique_id": "box1"}}},
        {"template": "Templates/Bed", "name": "Bed", "position": [-3, 0, -3], "overrides": {"UniqueID": {"unique_id": "bed1"}}},
        {"template": "Templates/Log", "name": "Log", "position": [3, 0, -3], "overrides": {"UniqueID": {"unique_id": "log1"}}},
        {"template": "Templates/Snare", "name": "Snare", "position": [1.5, 0, -2], "overrides": {"UniqueID": {"unique_id": "snare1"}}},
        {"name": "Chest", "position": [-1.2, 0, -1.6], "components": [{"$type": "UniqueID", "unique_id": "chest1"},
          {"$type": "Selectable", "use_range": 2, "actions": ["Actions/storage"]}]},
        {"template": "Templates/Stump", "name": "Stump", "position": [-6, 0, -6], "overrides": {"UniqueID": {"unique_id": "stump1"}}}]})"},
};

// The pack loaded, a fresh record, the camp scene and a character at the origin carrying the
// four attributes. Item slots stand in for the slot bars: each shows what its record holds.
class ActionPackTest : public ::testing::Test {
public:
    // The steps depend on each other: files, then world, then scene, then whatever needs the
    // scene. When an ASSERT fails here, GoogleTest skips the test body but still calls TearDown,
    // so TearDown must cope with a half-built fixture.
    void SetUp() override {
        // f[0] is the path below the content folder and f[1] the JSON text. References inside the
        // JSON and in code leave out the extension, so "Items/wood" means Items/wood.json. Every
        // file is written before the world opens, so a file may refer to one further down the
        // table.
        for (auto& f : kActionPack) content.Write(f[0], f[1]);
        world = std::make_unique<TestWorld>(content.Path());
        // A fatal failure inside a helper only returns from that helper. The wrapper makes SetUp
        // return too, so no character is added to a scene that did not load.
        ASSERT_NO_FATAL_FAILURE(LoadWorldScene(*world, "Camp"));
        // Takes the scene, so it can only be made once the scene is loaded.
        input = std::make_unique<TestInput>(S());
        pc = AddCharacter(S(), {0, 0, 0});
        // The attributes go on before the first frames run, so the character never ticks without
        // them. All four have value_per_hour 0 in the pack, which keeps the passing of time from
        // blurring what an action changes. Happiness has a max_value of 50, the other three 100.
        for (const char* a : {"Attributes/health", "Attributes/hunger", "Attributes/thirst", "Attributes/happiness"})
            pc->attributes.push_back(world->GetEngine().Content().Get<AttributeData>(a));
        // Lets the scene and the new character run two frames, so a test body starts in a world
        // that has already ticked.
        world->Frames(2);
    }
    // The world goes first, so the record is still loaded while the scene objects are destroyed.
    // The record is reached through a static getter rather than through the world, so it is
    // unloaded on its own to keep one test's items out of the next.
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
    }
    // Dereferences world, so it may be used only after SetUp has built the world and before
    // TearDown resets it.
    Scene& S() { return world->GetScene(); }
    // Dereferences the current record without a null check, so a record must be loaded. The
    // reference must not be kept past TearDown, which unloads it.
    PlayerData& Data() { return *PlayerData::Get(); }
    // Takes the bare item id, such as "berry", not the content path "Items/berry". Give and Equip
    // check the result for null before they use it.
    static const ItemData* I(const std::string& id) { return ItemData::Get(id); }
    // Gives the character an animator and the component that drives it, as the game's
    // character has; returns the animator, whose log shows the triggers raised.
    Animator* AddAnimation() {
        // SetUp does not call this, so a test that wants triggers logged asks for it, once, as
        // each call adds another pair of components. The animator gets its controller before
        // PlayerCharacterAnim joins the object, so the driver finds it complete. The controller
        // has the single state Idle and the triggers Take, Dig, Water and Grab; the "Attack"
        // animation named by Actions/destroy has no parameter here.
        SceneObject& o = pc->GetSceneObject();
        auto* animator = o.AddComponent<Animator>();
        animator->controller = world->GetEngine().Content().Get<AnimatorController>("Anim/Character");
        o.AddComponent<PlayerCharacterAnim>();
        return animator;
    }
    // Finds an action by its file name under Actions, so "cut_plant" stands for Actions/cut_plant.
    // Without a template argument it returns the base type; with one, the dynamic_cast gives null
    // when the action is of another class, so a wrong type shows up as a null pointer rather than
    // a bad cast.
    template <typename T = SAction>
    const T* A(const std::string& name) {
        return dynamic_cast<const T*>(world->GetEngine().Content().Get<SAction>("Actions/" + name));
    }
    // Gives null for an action that exists but is not an MAction.
    const MAction* M(const std::string& name) { return A<MAction>(name); }
    // Looks up by the object's scene name, such as "Fire", not by its unique id "fire1". Null can
    // mean two things: no object has that name, or the object has no Selectable, as with "Ground".
    Selectable* Obj(const std::string& name) {
        SceneObject* o = S().FindObject(name);
        return o ? o->GetComponent<Selectable>() : nullptr;
    }
    // The same lookup for any component type, so Comp<ItemProvider>("Pond") reaches the pond's
    // stock. Nothing is cached: ask again after an action that may remove or replace the object
    // instead of holding on to the old pointer.
    template <typename T>
    T* Comp(const std::string& name) {
        SceneObject* o = S().FindObject(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A slot of a bar showing what the record holds at that place now.
    ItemSlot* Slot(ItemSlotType type, int index) {
        // Every call makes a new scene object, and all of them are named "Slot", so keep the
        // returned pointer rather than searching by name.
        SceneObject* o = S().CreateObject("Slot");
        auto* slot = o->AddComponent<ItemSlot>();
        slot->type = type;
        slot->index = index;
        // Only Equipment reads the equipped items; every other type falls through to the main
        // inventory.
        InventoryItemRef r = type == ItemSlotType::Equipment ? Data().GetEquippedItemSlot(index) : Data().GetItemSlot(index);
        // An empty place skips SetSlot, so the slot keeps its type and index but is given no item.
        // That is how a test gets an empty slot to drop or merge onto.
        if (r) slot->SetSlot(ItemData::Get(r->item_id), r->quantity, r->durability, false);
        return slot;
    }
    // Call it after Give, since the slot copies the record at the moment of the call.
    ItemSlot* Inv(int index) { return Slot(ItemSlotType::Inventory, index); }
    // The index is an equip index as GetEquipIndex returns it, not a position counted along the
    // bar.
    ItemSlot* Eq(int index) { return Slot(ItemSlotType::Equipment, index); }
    // A slot that shows an item whatever the record holds (a bar that has not redrawn yet).
    ItemSlot* Showing(ItemSlotType type, int index, const std::string& id, int quantity = 1, float durability = 0.f) {
        // Never reads the record, so slot and record can disagree. With the defaults,
        // Showing(ItemSlotType::Inventory, 0, "berry") shows one berry at durability 0 even if
        // inventory place 0 is empty, which lets a test check whether an action goes by the slot
        // or by the record. The id should be one from the pack, as the lookup result is passed on
        // as it is.
        SceneObject* o = S().CreateObject("Slot");
        auto* slot = o->AddComponent<ItemSlot>();
        slot->type = type;
        slot->index = index;
        slot->SetSlot(I(id), quantity, durability, false);
        return slot;
    }
    // Puts items straight into the record without any action or pickup. They start at the item's
    // full durability, so Give("berry", 5) adds five berries at 30. A negative slot means no
    // particular place.
    void Give(const std::string& id, int quantity, int slot = -1) {
        const ItemData* d = I(id);
        // Prints the unknown id and returns from Give only; the calling test runs on unless it
        // wraps the call in ASSERT_NO_FATAL_FAILURE. ASSERT macros also require the helper to
        // return void.
        ASSERT_TRUE(d) << id;
        if (slot < 0) {
            // The record picks the place, so a test that cares where the items land should pass a
            // slot or look with InvAt.
            Data().AddItem(id, quantity, d->durability);
        } else {
            // Here the slot comes before the quantity, the reverse of Give's own parameters. Both
            // are ints, so swapping them would still compile.
            Data().AddItemAt(id, slot, quantity, d->durability);
        }
    }
    // Writes the item into the equipped part of the record directly: it need not be in the
    // inventory, and ActionEquip does not run. Negative defaults mean "take it from the item", so
    // Equip("knife") uses the Hand place and durability 20, while Equip("knife", -1, 3.f) starts
    // it at 3.
    void Equip(const std::string& id, int eslot = -1, float durability = -1.f) {
        const ItemData* d = I(id);
        ASSERT_TRUE(d) << id;
        // Both tests use >= 0 because zero is a real value: equip index 0 is accepted as given,
        // and durability 0 equips a worn-out item instead of falling back to full. An explicit
        // eslot is not compared with the item's own equip_slot.
        Data().EquipItem(eslot >= 0 ? eslot : ItemData::GetEquipIndex(d->equip_slot), id,
                         durability >= 0.f ? durability : d->durability);
    }
    // What a place of the record holds: "id xN" or "-".
    std::string At(ItemSlotType type, int index) {
        // Chooses between equipment and inventory by the same rule as Slot, so both look at the
        // same place for the same type and index.
        InventoryItemRef r = type == ItemSlotType::Equipment ? Data().GetEquippedItemSlot(index) : Data().GetItemSlot(index);
        // The reference is tested before it is dereferenced, and an entry whose quantity has
        // dropped to 0 reads the same as no entry. Five berries give "berry x5"; an empty place
        // gives "-". One string compare thus checks both item and amount.
        return r && r->quantity > 0 ? r->item_id + " x" + std::to_string(r->quantity) : "-";
    }
    std::string InvAt(int i) { return At(ItemSlotType::Inventory, i); }
    std::string EqAt(int i) { return At(ItemSlotType::Equipment, i); }
    // Asks by id instead of by place, for tests that need not know which slot an item landed in.
    int Count(const std::string& id) { return Data().CountItemType(id); }
    // Passes s to the world unchanged; the pack's game_time_mult of 24 is not applied here.
    void Seconds(float s) { world->Seconds(s); }

    // Declared first so that it is destroyed last: members go in reverse order, and the world is
    // opened on this folder's path.
    TempDir content;
    // A pointer rather than a plain member, because the world can only be built after SetUp has
    // written the files, and TearDown has to destroy it before unloading the record.
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<TestInput> input;
    // Not owned by the fixture, and not to be used once TearDown has reset the world. It stays
    // null if SetUp stops at the scene load.
    PlayerCharacter* pc = nullptr;
};

}  // namespace Tarnwick
