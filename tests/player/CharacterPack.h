/*
 * Gives the character tests a small world of their own: a table of JSON content and a fixture that
 * runs a character in it. SetUp writes the table to a temporary directory, loads the scene from
 * there, then adds floor, input and character and runs one frame. Tests change the player record
 * directly through Data() and Equip, act through pc, and let time pass with Steps, Seconds or
 * RunTo. The record and the save system are global, so TearDown has to clear them or the state of
 * one test would reach the next.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/AttributeData.h"
#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/CharacterScene.h"
#include "support/GameWorldTest.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {

// A small pack for the character's own rules: weapons of each kind, armour, foods with
// containers and bonuses, a station group, attributes with rates, and world templates.
inline const char* const kCharacterPack[][2] = {
    {"Groups/tool.json", R"({"$type": "GroupData", "title": "Tool"})"},
    {"Groups/fire.json", R"({"$type": "GroupData", "title": "Fire"})"},
    {"Groups/arrows.json", R"({"$type": "GroupData", "title": "Arrows"})"},
    {"Bonuses/speed.json", R"({"$type": "BonusEffectData", "type": "SpeedBoost", "value": 0.5})"},
    {"Bonuses/speed_quarter.json", R"({"$type": "BonusEffectData", "type": "SpeedBoost", "value": 0.25})"},
    {"Bonuses/armor.json", R"({"$type": "BonusEffectData", "type": "ArmorBoost", "value": 0.5})"},
    {"Bonuses/attack.json", R"({"$type": "BonusEffectData", "type": "AttackBoost", "value": 0.5})"},
    {"Bonuses/hunger_up.json", R"({"$type": "BonusEffectData", "type": "HungerUp", "value": 50})"},
    {"Bonuses/shield.json", R"({"$type": "BonusEffectData", "type": "Invulnerable", "value": 0.5})"},
    {"Items/wood.json", R"({"$type": "ItemData", "id": "wood", "inventory_max": 20, "item_prefab": "Templates/WoodItem"})"},
    {"Items/stone.json", R"({"$type": "ItemData", "id": "stone", "inventory_max": 20, "item_prefab": "Templates/StoneItem"})"},
    {"Items/axe.json", R"({"$type": "ItemData", "id": "axe", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/tool"], "craftable": true, "craft_items": ["Items/wood", "Items/wood", "Items/stone"],
        "durability_type": "UsageCount", "durability": 10, "equip_slot": "Hand", "weapon": true,
        "damage": 8, "range": 1.2, "strike_per_attack": 1, "strike_interval": 0.5, "item_prefab": "Templates/AxeItem"})"},
    {"Items/club.json", R"({"$type": "ItemData", "id": "club", "type": "Equipment", "inventory_max": 1,
        "durability_type": "UsageCount", "durability": 10, "equip_slot": "Hand", "weapon": true,
        "damage": 10, "range": 1.5, "strike_per_attack": 2, "strike_interval": 0.3})"},
    {"Items/bow.json", R"({"$type": "ItemData", "id": "bow", "type": "Equipment", "inventory_max": 1,
        "durability_type": "UsageCount", "durability": 10, "equip_slot": "Hand", "weapon": true, "ranged": true,
        "damage": 6, "range": 12, "strike_per_attack": 3, "strike_interval": 0.1,
        "projectile_group": "Groups/arrows"})"},
    {"Items/arrow.json", R"({"$type": "ItemData", "id": "arrow", "inventory_max": 50, "groups": ["Groups/arrows"],
        "projectile_prefab": "Templates/Arrow"})"},
    {"Items/blunt.json", R"({"$type": "ItemData", "id": "blunt", "inventory_max": 50, "groups": ["Groups/arrows"]})"},
    {"Items/helmet.json", R"({"$type": "ItemData", "id": "helmet", "type": "Equipment", "inventory_max": 1,
        "durability_type": "UsageCount", "durability": 5, "equip_slot": "Head", "armor": 3,
        "item_prefab": "Templates/WoodItem"})"},
    {"Items/vest.json", R"({"$type": "ItemData", "id": "vest", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Body", "armor": 2, "equip_bonus": ["Bonuses/armor"]})"},
    {"Items/boots.json", R"({"$type": "ItemData", "id": "boots", "type": "Equipment", "inventory_max": 1,
        "equip_slot": "Feet", "equip_bonus": ["Bonuses/speed"]})"},
    {"Items/tongs.json", R"({"$type": "ItemData", "id": "tongs", "type": "Equipment", "inventory_max": 1,
        "groups": ["Groups/fire"], "equip_slot": "Hand"})"},
    {"Items/bowl.json", R"({"$type": "ItemData", "id": "bowl", "inventory_max": 1, "durability_type": "UsageCount",
        "durability": 7, "item_prefab": "Templates/WoodItem"})"},
    {"Items/stew.json", R"({"$type": "ItemData", "id": "stew", "type": "Consumable", "inventory_max": 5,
        "eat_hp": 5, "eat_hunger": 30, "eat_thirst": -200, "container_data": "Items/bowl",
        "eat_bonus": ["Bonuses/hunger_up", "Bonuses/speed_quarter"], "eat_bonus_duration": 2,
        "craftable": true, "craft_near": "Groups/fire", "craft_items": ["Items/wood", "Items/bowl"]})"},
    {"Items/berry.json", R"({"$type": "ItemData", "id": "berry", "type": "Consumable", "inventory_max": 20,
        "eat_hunger": 6, "item_prefab": "Templates/WoodItem"})"},
    {"Attributes/health.json", R"({"$type": "AttributeData", "type": "Health", "value_per_hour": 0,
        "deplete_hp_loss": 0})"},
    {"Attributes/hunger.json", R"({"$type": "AttributeData", "type": "Hunger", "value_per_hour": -100,
        "deplete_hp_loss": -100, "deplete_move_mult": 0.5})"},
    {"Attributes/thirst.json", R"({"$type": "AttributeData", "type": "Thirst", "value_per_hour": -100,
        "deplete_hp_loss": -100, "deplete_move_mult": 0.5})"},
    {"Attributes/happiness.json", R"({"$type": "AttributeData", "type": "Happiness", "value_per_hour": 0,
        "deplete_hp_loss": 0})"},
    {"Templates/WoodItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1}, {"$type": "SphereCollider", "radius": 0.3, "is_trigger": true},
        {"$type": "Item", "data": "Items/wood"}]})"},
    {"Templates/StoneItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1}, {"$type": "SphereCollider", "radius": 0.3, "is_trigger": true},
        {"$type": "Item", "data": "Items/stone"}]})"},
    {"Templates/AxeItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1}, {"$type": "SphereCollider", "radius": 0.3, "is_trigger": true},
        {"$type": "Item", "data": "Items/axe"}]})"},
    {"Items/fish.json", R"({"$type": "ItemData", "id": "fish", "inventory_max": 20, "item_prefab": "Templates/WoodItem"})"},
    {"Templates/FishSpot.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 3},
        {"$type": "ItemProvider", "item": "Items/fish", "item_max": 3, "nb_item": 2, "item_spawn_time": 1000}]})"},
    {"Templates/Arrow.json", R"({"$type": "Template", "components": [
        {"$type": "SphereCollider", "radius": 0.1, "is_trigger": true},
        {"$type": "Projectile", "speed": 20, "gravity": 0}]})"},
    {"Templates/Target.json", R"({"$type": "Template", "components": [
        {"$type": "Selectable"}, {"$type": "Destructible", "shake_on_hit": false},
        {"$type": "BoxCollider", "size": [0.6, 2, 0.6], "center": [0, 1, 0]}]})"},
    {"Constructions/fire.json", R"({"$type": "ConstructionData", "id": "fire", "groups": ["Groups/fire"],
        "craftable": true, "craft_items": ["Items/wood", "Items/wood"], "construction_prefab": "Templates/Fire",
        "durability_type": "UsageTime", "durability": 48})"},
    {"Items/fire_kit.json", R"({"$type": "ItemData", "id": "fire_kit", "inventory_max": 1,
        "durability_type": "UsageCount", "durability": 30, "construction_data": "Constructions/fire"})"},
    {"Templates/Fire.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 2, "groups": ["Groups/fire"]},
        {"$type": "Buildable"}, {"$type": "Construction"},
        {"$type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.8, 0.5, 0.8]}]})"},
    {"Templates/Rock.json", R"({"$type": "Template", "components": [
        {"$type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]}]})"},
    {"Settings/Game.json", R"({"$type": "GameData", "game_time_mult": 24})"},
    {"Scenes/Test.json", R"({"$type": "Scene", "objects": [
        {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/Game"}, {"$type": "TheGame"}]}]})"},
};

// A loaded pack, a current player record, a floor, the test-driven controls and a character
// carrying four attributes.
class CharacterPackTest : public ::testing::Test {
protected:
    // The numbers in the pack are part of the tests, which expect for instance that an axe starts
    // at durability 10 and costs two wood and one stone. Changing an entry can therefore break
    // expectations in another test; adding one, as speed_quarter stands beside speed, does not
    // disturb them.
    void SetUp() override {
        // Each row is a path and the text of that file. Entries refer to one another by path
        // without the extension, such as Items/wood for Items/wood.json, so renaming a row means
        // changing its references too. The rows have to be on disk before the scene is loaded from
        // them.
        for (auto& f : kCharacterPack) content.Write(f[0], f[1]);
        world = std::make_unique<TestWorld>(content.Path());
        // A fatal assertion inside a helper returns from that helper only. The wrapper makes SetUp
        // stop as well, instead of adding a character to a scene that did not load.
        ASSERT_NO_FATAL_FAILURE(LoadWorldScene(*world, "Test"));
        // The floor's own layer (the pointer's floor layer), so that it blocks no building.
        AddBox(S(), "Floor", {0, -0.5f, 0}, {60.f, 1.f, 60.f}, 9, true);
        input = std::make_unique<TestInput>(S());
        // At the origin, so that a position in a test is also the offset from the character. The
        // floor box is 1 high and centred at y = -0.5, which puts its top at y = 0, right under
        // the character.
        pc = AddCharacter(S(), {0, 0, 0});
        // Hunger and thirst have a rate of -100 per hour, health and happiness one of 0. A test
        // that lets time pass can therefore find the first two lower than it set them.
        for (const char* a : {"Attributes/health", "Attributes/hunger", "Attributes/thirst", "Attributes/happiness"})
            pc->attributes.push_back(world->GetEngine().Content().Get<AttributeData>(a));
        world->Frames(1);
    }
    void TearDown() override {
        // The scene goes first, while the player record that its components work with still
        // exists.
        world.reset();
        PlayerData::Unload();
        // A save keeps its record in memory: a later test's load would get this one's.
        SaveSystem::Reset();
    }
    Scene& S() { return world->GetScene(); }
    // Looks the record up on each call, because a test may put a new one into
    // PlayerData::player_data, as the crafting cases do. A reference kept across such a change
    // would point to the old record.
    PlayerData& Data() { return *PlayerData::Get(); }
    // Takes the id field, not the content path: wood, not Items/wood. The result can be compared
    // by pointer with the data of an item in the world.
    static const ItemData* I(const std::string& id) { return ItemData::Get(id); }
    TheGame& Game() { return *TheGame::Get(); }
    // Frames of one physics step each.
    void Steps(int n) { PhysicsSteps(world->GetEngine(), n); }
    void Seconds(float s) { world->Seconds(s); }
    // Frames until `t` seconds have passed since `t0` (engine time).
    void RunTo(double t0, double t) {
        while (world->GetEngine().Now() - t0 < t - 1e-6) world->Frames(1);
    }
    // Taken once at the beginning, this is the t0 for RunTo. Several RunTo calls with the same t0
    // measure from one start, so their times do not add up: 0.5 and then 0.8 ends at 0.8, not at
    // 1.3. The small tolerance in RunTo keeps rounding from costing an extra frame.
    double Now() { return world->GetEngine().Now(); }
    float Attr(AttributeType t) { return Data().GetAttributeValue(t); }
    // Writes into the record without going through the character or the inventory, so the item
    // need not be carried first and the rules in PlayerCharacter::EquipItem are not run. It starts
    // at the durability in its data: 10 for the axe, 0 for the vest, which sets none.
    void Equip(const std::string& id) {
        const ItemData* d = I(id);
        // Ends this helper only: after an unknown id the test is marked as failed, but its body
        // goes on.
        ASSERT_TRUE(d);
        // The index comes from the item's equip_slot, so axe, club, bow and tongs share the hand
        // and cannot be worn side by side.
        Data().EquipItem(ItemData::GetEquipIndex(d->equip_slot), id, d->durability);
    }
    // A destructible with a box collider at pos.
    Destructible* Target(const Vec3& pos, int hp = 100, bool melee_only = true) {
        // The template's box is 2 high with its centre at height 1, so the target stands on pos.
        // It is 0.6 wide, so its near face is 0.3 closer than pos: a target at x = 2 begins at x =
        // 1.7, which matters wherever a distance is measured to the collider.
        SceneObject* o = world->GetEngine().Content().Get<Template>("Templates/Target")->Instantiate(
            S(), pos, Math::kIdentity);
        auto* d = o->GetComponent<Destructible>();
        // The template sets neither value, so both are given here, before a frame runs with the
        // target.
        d->hp = hp;
        d->attack_melee_only = melee_only;
        // The scene owns the object, so the pointer is good until the target is destroyed or the
        // world is reset.
        return d;
    }

    // Declared before the world because members are destroyed in reverse order: the directory
    // object outlives the world that reads from it.
    TempDir content;
    // Held by pointer because it can only be built once the content is written, and because
    // TearDown has to end it before the global state is cleared.
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<TestInput> input;
    // Owned by the scene, so the fixture does not delete it. It dangles once TearDown has reset
    // the world.
    PlayerCharacter* pc = nullptr;
};

}  // namespace Tarnwick
