#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ItemData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "support/CharacterScene.h"
#include "support/GameWorldTest.h"
#include "support/TestWorld.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"
#include "world/Selectable.h"

namespace Tarnwick {

// The game's own HUD (UI/GameCanvas from the default pack) over a scene holding the
// definitions, a character at the origin and a storage box beside it, driven through the
// platform's input as a player would: pointer, buttons, touches and keys.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack.Write("Scenes/HudTest.json", R"({"$type": "Scene", "objects": [
            {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
            {"name": "Box", "position": [1, 0, 0], "components": [
                {"$type": "UniqueID", "unique_id": "box1"}, {"$type": "Selectable", "use_range": 2}]},
            {"template": "UI/GameCanvas"}]})");
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), std::vector<std::filesystem::path>{pack.Path()});
        Input::SetScreenSize(width, height);
        ASSERT_NO_FATAL_FAILURE(LoadWorldScene(*world, "HudTest"));
        AddBox(S(), "Floor", {0, -0.5f, 0}, {60.f, 1.f, 60.f}, 9, true);
        controls = std::make_unique<TestInput>(S());
        pc = AddCharacter(S(), {0, 0, 0});
        world->Frames(2);
        ASSERT_TRUE(Inv() && Equip() && Box() && TheUI::Get());
    }
    void TearDown() override {
        for (auto& [item, actions] : saved_actions) const_cast<ItemData*>(item)->actions = actions;
        Input::Reset();
        world.reset();
        PlayerData::Unload();
    }

    Scene& S() { return world->GetScene(); }
    PlayerData& Data() { return *PlayerData::Get(); }
    static InventoryBar* Inv() { return InventoryBar::Get(); }
    static EquipBar* Equip() { return EquipBar::Get(); }
    static StorageBar* Box() { return StorageBar::Get(); }
    static const ItemData* I(const std::string& id) { return ItemData::Get(id); }

    // Gives a definition other actions for this test only.
    void SetActions(const std::string& id, std::vector<const SAction*> actions) {
        const ItemData* item = I(id);
        ASSERT_TRUE(item);
        saved_actions.emplace_back(item, item->actions);
        const_cast<ItemData*>(item)->actions = std::move(actions);
    }

    // Opens the storage box's panel and lets it fade in.
    void OpenBox(int max = 6) {
        Box()->ShowStorage("box1", max);
        world->Seconds(0.6f);
    }
    // Frames until the bars have redrawn from the record.
    void Redraw() { world->Seconds(0.15f); }

    // Screen pixel of the centre of an element's rectangle.
    Vec2 PixelOf(RectTransform* rect) {
        Canvas* canvas = rect->GetCanvas();
        while (canvas && !canvas->IsRootCanvas()) canvas = canvas->GetSceneObject().Parent()->GetComponentInParent<Canvas>();
        Vec2 local(canvas->GetTransform().WorldToLocal() * Vec4(rect->WorldCenter(), 1.f));
        Vec2 screen(0.f);
        canvas->CanvasToScreen(local, screen);
        return screen;
    }
    Vec2 PixelOf(ItemSlot* slot) { return PixelOf(slot->GetRect()); }

    // A left (or right) press and release on a point, a frame each.
    void Click(const Vec2& at, int button = 0) {
        Input::SetPointer(at);
        world->Frames(1);
        Input::SetMouseButton(button, true);
        world->Frames(1);
        Input::SetMouseButton(button, false);
        world->Frames(1);
    }
    void Click(ItemSlot* slot, int button = 0) { Click(PixelOf(slot), button); }
    void Tap(const Vec2& at) {
        Input::TouchDown(1, at);
        world->Frames(1);
        Input::TouchUp(1);
        world->Frames(1);
    }
    void PressKey(Tarnwick::Key k) {
        Input::SetKey(k, true);
        world->Frames(1);
        Input::SetKey(k, false);
        world->Frames(1);
    }

    // "wood x15" for a record, "-" for none.
    static std::string Show(const InventoryItemRef& r) {
        return r && r->quantity > 0 ? r->item_id + " x" + std::to_string(r->quantity) : "-";
    }
    std::string InvAt(int s) { return Show(Data().GetItemSlot(s)); }
    std::string EquipAt(int s) { return Show(Data().GetEquippedItemSlot(s)); }
    std::string BoxAt(int s) { return Show(PlayerData::GetStoredItemSlot(Data().GetStoredData("box1"), s)); }

    int width = 1920, height = 1080;
    TempDir pack;
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<TestInput> controls;
    PlayerCharacter* pc = nullptr;
    std::vector<std::pair<const ItemData*, std::vector<const SAction*>>> saved_actions;
};

}  // namespace Tarnwick
