/*
 * Gives creature tests a small world of their own. The table pairs file paths with JSON text; the
 * fixture writes them to a temporary directory, loads that as content and opens the Test scene
 * with a fixed seed. The Make helpers then put templates into the scene, and Steps and Seconds
 * move time on. Tests work through raw pointers into the scene, which are good only until Close
 * destroys the world. Saved state lives outside the world, so it is cleared separately.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "creatures/Animal.h"
#include "creatures/AnimalAnim.h"
#include "creatures/Bird.h"
#include "data/ItemData.h"
#include "engine/anim/Animator.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/TheGame.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Lure.h"
#include "world/Selectable.h"
#include "world/Spawner.h"
#include "world/Trap.h"

namespace Tarnwick {

// A small pack: a timid rabbit (with an animator and an outline that has its own), an
// aggressive boar with an animator, an animal whose colliders sit on two child
// parts, a crow with its two models, a snare, and a scene with the game and a floor on layer 9.
inline const char* kCreatureFiles[][2] = {
    // One clip for every state: only which state plays, and when, is looked at.
    {"Anim/Pose.json", R"({"$type": "AnimationClip", "length": 1, "loop": true, "tracks": [
        {"path": "Pivot", "property": "LocalPosition", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                              {"time": 1, "value": [0, 1, 0]}]}]})"},
    {"Anim/Once.json", R"({"$type": "AnimationClip", "length": 0.5, "loop": false, "tracks": [
        {"path": "Pivot", "property": "LocalPosition", "keys": [{"time": 0, "value": [0, 0, 0]}]}]})"},
    {"Anim/Animal.json", R"({"$type": "AnimatorController",
      "parameters": [{"name": "Move", "type": "Bool"}, {"name": "Run", "type": "Bool"},
                     {"name": "Attack", "type": "Trigger"}, {"name": "Damaged", "type": "Trigger"},
                     {"name": "Death", "type": "Trigger"}],
      "entry": "Idle",
      "states": [{"name": "Idle", "clip": "Anim/Pose"}, {"name": "Walk", "clip": "Anim/Pose"},
                 {"name": "Run", "clip": "Anim/Pose"}, {"name": "Attack", "clip": "Anim/Once"},
                 {"name": "Hit", "clip": "Anim/Once"}, {"name": "Death", "clip": "Anim/Once", "terminal": true}],
      "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}]},
        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Move", "mode": "If"}]},
        {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}]},
        {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "IfNot"}]},
        {"from": "Run", "to": "Walk", "conditions": [{"parameter": "Run", "mode": "IfNot"},
                                                     {"parameter": "Move", "mode": "If"}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "IfNot"}]},
        {"from": "Attack", "to": "Idle", "has_exit_time": true, "exit_time": 1},
        {"from": "Hit", "to": "Idle", "has_exit_time": true, "exit_time": 1}],
      "any_state_transitions": [
        {"to": "Death", "conditions": [{"parameter": "Death", "mode": "If"}]},
        {"to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}], "can_transition_to_self": true},
        {"to": "Hit", "conditions": [{"parameter": "Damaged", "mode": "If"}], "can_transition_to_self": true}]})"},
    {"Anim/Sit.json", R"({"$type": "AnimatorController", "parameters": [{"name": "Death", "type": "Trigger"}],
      "entry": "Idle", "states": [{"name": "Idle", "clip": "Anim/Pose"},
                                  {"name": "Death", "clip": "Anim/Once", "terminal": true}],
      "any_state_transitions": [{"to": "Death", "conditions": [{"parameter": "Death", "mode": "If"}]}]})"},
    {"Items/meat.json", R"({"$type": "ItemData", "id": "meat", "inventory_max": 10, "item_prefab": "Templates/MeatItem"})"},
    {"Templates/MeatItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/meat"}]})"},
    {"Templates/Rabbit.json", R"({"$type": "Template", "name": "Rabbit", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "outline": "Outline"},
        {"$type": "Destructible", "hp": 10, "loots": ["Items/meat"], "shake_on_hit": false, "attack_melee_only": false},
        {"$type": "Rigidbody", "lock_rotation_x": true, "lock_rotation_y": true, "lock_rotation_z": true},
        {"$type": "SphereCollider", "center": [0, 0.3, 0], "radius": 0.3, "friction": 0},
        {"$type": "Animal", "behavior": "Escape", "wander_range": 0, "detect_range": 5, "alerted_duration": 0.5},
        {"$type": "AnimalAnim"}],
      "children": [
        {"name": "Model", "components": [{"$type": "Animator", "controller": "Anim/Animal"}],
         "children": [{"name": "Pivot"}]},
        {"name": "Outline", "active": false, "components": [{"$type": "Animator", "controller": "Anim/Animal"}],
         "children": [{"name": "Pivot"}]}]})"},
    {"Templates/Boar.json", R"({"$type": "Template", "name": "Boar", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"},
        {"$type": "Destructible", "hp": 40, "shake_on_hit": false},
        {"$type": "Rigidbody", "lock_rotation_x": true, "lock_rotation_y": true, "lock_rotation_z": true},
        {"$type": "SphereCollider", "center": [0, 0.4, 0], "radius": 0.4, "friction": 0},
        {"$type": "Animal", "behavior": "Aggressive", "wander_range": 0, "detect_range": 6,
         "attack_range": 1.6, "attack_cooldown": 3, "attack_windup": 0.5, "attack_duration": 1,
         "attack_damage": 7},
        {"$type": "AnimalAnim"}],
      "children": [{"name": "Model", "components": [{"$type": "Animator", "controller": "Anim/Animal"}],
                    "children": [{"name": "Pivot"}]}]})"},
    {"Templates/TwoPart.json", R"({"$type": "Template", "name": "TwoPart", "components": [
        {"$type": "Selectable"}, {"$type": "Destructible", "hp": 100, "shake_on_hit": false, "attack_melee_only": false},
        {"$type": "Animal", "behavior": "PassiveEscape", "wander_range": 0}],
      "children": [
        {"name": "Body", "components": [{"$type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]}]},
        {"name": "Head", "position": [0, 0, -0.8], "components": [
            {"$type": "SphereCollider", "center": [0, 0.8, 0], "radius": 0.3}]}]})"},
    {"Templates/Crow.json", R"({"$type": "Template", "name": "Crow", "components": [
        {"$type": "Selectable"}, {"$type": "Destructible", "hp": 5, "shake_on_hit": false},
        {"$type": "SphereCollider", "center": [0, 0.2, 0], "radius": 0.2, "is_trigger": true},
        {"$type": "Bird", "sit_model": "Sit", "fly_model": "Fly", "ground_layer": 512,
         "wander_radius": 4, "fly_duration": 5, "sit_duration": 30}],
      "children": [{"name": "Sit", "components": [{"$type": "Animator", "controller": "Anim/Sit"}],
                    "children": [{"name": "Pivot"}]},
                   {"name": "Fly", "active": false}]})"},
    {"Templates/Snare.json", R"({"$type": "Template", "name": "Snare", "components": [
        {"$type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.8, 0.5, 0.8], "is_trigger": true},
        {"$type": "Trap", "damage": 50, "active_model": "Open", "triggered_model": "Shut"}],
      "children": [{"name": "Open"}, {"name": "Shut", "active": false}]})"},
    {"Scenes/Test.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData"}]},
        {"name": "Game", "components": [{"$type": "TheGame"}]},
        {"name": "Floor", "layer": 9, "position": [0, -0.5, 0],
         "components": [{"$type": "BoxCollider", "size": [200, 1, 200], "walkable": true}]}]})"},
};

// GoogleTest builds a new fixture for each test, so files, world and player are never shared; only
// static state such as the save cache could carry over. The files are written once in SetUp and
// stay when Close drops the world, so a test can call Close and Open again, with another seed if
// it likes.
class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& f : kCreatureFiles) content.Write(f[0], f[1]);
        // The files must be in place first, since Open loads them. A fatal failure in here makes
        // GoogleTest skip the test body, so tests need not check the world themselves.
        Open(1234);
    }
    void TearDown() override { Close(); }
    // A fresh world on the pack with the given random seed, its test scene loaded.
    void Open(uint64_t seed) {
        // The save cache outlives a world: a record left by another test must not come back.
        SaveSystem::Reset();
        // Call Close before opening a second time: this assignment builds the new world before it
        // destroys the old one, so both would exist at once.
        world = std::make_unique<TestWorld>(content.Path(), seed);
        bool ok = world->LoadContent();
        // Content errors are listed before the result is checked, so a failed load still shows its
        // reasons. Each one fails the test even if LoadContent returned true.
        for (auto& e : world->GetEngine().Content().Errors()) ADD_FAILURE() << e;
        // This leaves only Open, not its caller. A test that calls Open itself goes on after a
        // failure, with a world but no scene loaded.
        ASSERT_TRUE(ok);
        ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
        Steps(1);
    }
    // The world goes first, so anything its objects store while they are destroyed is wiped by the
    // two calls at the end. TearDown calls this again after a test that closed the world itself;
    // resetting the empty pointer then does nothing.
    void Close() {
        world.reset();
        // It pointed into the scene that has just been destroyed.
        player = nullptr;
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    Scene& GetScene() { return world->GetScene(); }
    Engine& GetEngine() { return world->GetEngine(); }
    TheGame& Game() { return *TheGame::Get(); }
    // Frames of one physics step each (0.02 s).
    void Steps(int n) { PhysicsSteps(GetEngine(), n); }
    // Rounds to the nearest whole step, because the cast alone would cut a quotient like 19.9999
    // down to 19. With steps of 0.02 s, 0.4 s gives 20 steps and 2.5 s gives 125; less than half a
    // step gives none.
    void Seconds(float s) { Steps(static_cast<int>(s / GetEngine().Config().fixed_step + 0.5f)); }
    // Takes the bare name: "Crow" becomes "Templates/Crow", without the .json of the file.
    const Template* Prefab(const std::string& name) {
        return GetEngine().Content().Get<Template>("Templates/" + name);
    }
    // The floor is a box 1 high centred at y -0.5, so its top is at 0 and a creature placed at y 0
    // stands on it. It reaches 100 from the origin along x and z; beyond that there is no ground.
    // An unknown template gives null, which the callers below pass on.
    SceneObject* Make(const std::string& name, const Vec3& pos) {
        const Template* t = Prefab(name);
        return t ? t->Instantiate(GetScene(), pos, Math::kIdentity) : nullptr;
    }
    Animal* MakeAnimal(const std::string& name, const Vec3& pos) {
        SceneObject* o = Make(name, pos);
        return o ? o->GetComponent<Animal>() : nullptr;
    }
    // A rabbit that only wanders (it notices no one), within range of pos every interval seconds.
    Animal* MakeWanderer(const Vec3& pos, float range, float interval) {
        Animal* a = MakeAnimal("Rabbit", pos);
        if (!a) return nullptr;
        // The rabbit template says Escape and a wander_range of 0, so it would flee from a player
        // and otherwise stay put. Both must be replaced here, before the next step runs.
        a->behavior = AnimalBehavior::PassiveEscape;
        a->wander_range = range;
        a->wander_interval = interval;
        return a;
    }
    // Starts with the template's values: wander_radius 4, fly_duration 5, sit_duration 30. Its
    // ground_layer of 512 is 1 << 9, the floor's layer.
    Bird* MakeBird(const Vec3& pos) {
        SceneObject* o = Make("Crow", pos);
        return o ? o->GetComponent<Bird>() : nullptr;
    }
    // The fixture remembers only the latest character. Until this is called, player is null and
    // must not be used.
    PlayerCharacter* MakePlayer(const Vec3& pos) {
        player = AddCharacter(GetScene(), pos);
        return player;
    }
    static Vec3 Pos(const Component* c) { return c->GetTransform().Position(); }
    // Takes the id from the item data, "meat", not the path "Items/meat". It counts Item objects,
    // one each, and leaves out those without data or already taken.
    int ItemsOf(const std::string& id) {
        int n = 0;
        for (Item* i : Item::GetAll())
            if (i->data && i->data->id == id && !i->IsTaken()) ++n;
        return n;
    }

    // Declared before world so that it is destroyed after it: the directory outlasts the engine
    // that loaded from it.
    TempDir content;
    std::unique_ptr<TestWorld> world;
    PlayerCharacter* player = nullptr;
};

}  // namespace Tarnwick
