/*
 * Gives the item effect tests a running game scene. SetUp writes the scene into a temporary pack,
 * loads it over the default content, adds a floor, test input and a character, and steps two
 * frames before it keeps pointers to the objects that tests use. TearDown undoes the static state
 * in Input and PlayerData, which would otherwise reach the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "GameTypes.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "state/PlayerData.h"
#include "support/CharacterScene.h"
#include "support/GameWorldTest.h"
#include "support/TestWorld.h"
#include "ui/InventoryBar.h"
#include "ui/StorageBar.h"
#include "world/Selectable.h"
#include "data/GameData.h"
#include "fx/ItemMergeFX.h"

namespace Tarnwick {

// The game's HUD and item effects from the default pack over a scene with a camera, a camp
// fire, two storage boxes and a character at the origin.
class ItemFXTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // Written before the world is made, since the world is given the pack's path. The
        // unique_id overrides let tests open the panel of one box by "boxA" or "boxB".
        pack.Write("Scenes/FXTest.json", R"({"$type": "Scene", "objects": [
            {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"}, {"$type": "TheGame"}]},
            {"name": "Camera", "position": [0, 6, 8], "rotation": [-35, 0, 0], "components": [{"$type": "Camera"}]},
            {"name": "Lighting", "components": [{"$type": "SceneLighting", "ambient_color": [0.42, 0.45, 0.52],
                "sky_color": [0.6, 0.78, 0.93]}]},
            {"name": "Sun", "rotation": [-50, 60, 0], "components": [{"$type": "Light", "type": "Directional",
                "color": [0.78, 0.74, 0.66], "shadows": true}]},
            {"name": "Ground", "scale": [30, 1, 30], "components": [{"$type": "MeshFilter", "primitive": "Plane"},
                {"$type": "MeshRenderer", "materials": ["Materials/grass"]}]},
            {"template": "Templates/Constructions/Campfire", "name": "Fire", "position": [2, 0, 0]},
            {"template": "Templates/Constructions/StorageBox", "name": "BoxA", "position": [-1.5, 0, 0],
             "overrides": {"UniqueID": {"unique_id": "boxA"}}},
            {"template": "Templates/Constructions/StorageBox", "name": "BoxB", "position": [-1.5, 0, 1.5],
             "overrides": {"UniqueID": {"unique_id": "boxB"}}},
            {"template": "UI/GameCanvas"}]})");
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), std::vector<std::filesystem::path>{pack.Path()});
        Input::SetScreenSize(width, height);
        ASSERT_NO_FATAL_FAILURE(LoadWorldScene(*world, "FXTest"));
        AddBox(S(), "Floor", {0, -0.5f, 0}, {60.f, 1.f, 60.f}, 9, true);
        controls = std::make_unique<TestInput>(S());
        pc = AddCharacter(S(), {0, 0, 0});
        world->Frames(2);
        fire = S().FindObject("Fire")->GetComponent<Selectable>();
        cam = S().FindComponent<Camera>();
        ASSERT_TRUE(fire && cam && InventoryBar::Get() && StorageBar::Get() && GameData::Get());
    }
    // The world goes while PlayerData is still loaded, so nothing destroyed with it finds the data
    // gone. The raw pointers pc, fire and cam dangle from then on.
    void TearDown() override {
        Input::Reset();
        world.reset();
        PlayerData::Unload();
    }
    Scene& S() { return world->GetScene(); }

    // Puts wood into inventory slot 3 and selects it there.
    void SelectWood() {
        PlayerData::Get()->AddItemAt("wood", 3, 5, 0.f);
        // Lets the bar run with the new item before the slot is selected; selected_slot is then
        // written directly, without a click.
        world->Seconds(0.15f);
        InventoryBar::Get()->selected_slot = 3;
    }
    // The marker whose target is select, or nullptr.
    ItemMergeFX* MarkerOf(Selectable* select) {
        for (ItemMergeFX* m : S().FindComponents<ItemMergeFX>(true))
            if (m->target.Get() == select) return m;
        return nullptr;
    }

    // SetUp reads these, so a derived fixture must set them before it calls ItemFXTest::SetUp.
    int width = 1280, height = 720;
    // Declared before world and therefore destroyed after it, which keeps the directory in place
    // for as long as the world exists.
    TempDir pack;
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<TestInput> controls;
    PlayerCharacter* pc = nullptr;
    Selectable* fire = nullptr;
    Camera* cam = nullptr;
};

}  // namespace Tarnwick
