#include "GameTypes.h"

#include "actions/AAction.h"
#include "actions/MAction.h"
#include "actions/ActionSleep.h"
#include "actions/SAction.h"
#include "data/AttributeData.h"
#include "data/BonusEffectData.h"
#include "data/ConstructionData.h"
#include "data/GameData.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "data/TheData.h"
#include "engine/EngineTypes.h"
#include "engine/content/Fields.h"
#include "engine/core/Scene.h"
#include "game/GameLinks.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "game/TheRender.h"
#include "player/JoystickMobile.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "state/UniqueID.h"
#include "ui/ActionSelector.h"
#include "ui/BlackPanel.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/ReadPanel.h"
#include "ui/TheUI.h"
#include "ui/UIPanel.h"
#include "world/BonusAura.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Projectile.h"
#include "world/Selectable.h"

namespace Tarnwick {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineTypes();
    TypeRegistry& r = TypeRegistry::Get();
    // Assets
    r.AddAsset<GroupData>("GroupData");
    r.AddAsset<ItemData>("ItemData", "CraftData");
    r.AddAsset<ConstructionData>("ConstructionData", "CraftData");
    r.AddAsset<PlantData>("PlantData", "CraftData");
    r.AddAsset<AttributeData>("AttributeData");
    r.AddAsset<BonusEffectData>("BonusEffectData");
    r.AddAsset<GameData>("GameData");
    r.AddAsset<SAction>("SAction");
    r.AddAsset<MAction>("MAction", "SAction");
    r.AddAsset<AAction>("AAction", "SAction");
    r.AddAsset<ActionSleep>("ActionSleep", "SAction");

    // Components
    r.AddComponent<TheData>("TheData");
    r.AddComponent<TheAudio>("TheAudio");
    r.AddComponent<PlayAudioAnim>("PlayAudioAnim");
    r.AddComponent<TheRender>("TheRender");
    r.AddComponent<PlayerControls>("PlayerControls");
    r.AddComponent<PlayerControlsMouse>("PlayerControlsMouse");
    r.AddComponent<JoystickMobile>("JoystickMobile");
    r.AddComponent<Selectable>("Selectable");
    r.AddComponent<UniqueID>("UniqueID");
    r.AddComponent<Destructible>("Destructible");
    r.AddComponent<Item>("Item");
    r.AddComponent<Projectile>("Projectile");
    r.AddComponent<BonusAura>("BonusAura");
    r.AddComponent<ItemSlot>("ItemSlot");
    r.AddComponent<InventoryBar>("InventoryBar");
    r.AddComponent<EquipBar>("EquipBar");
    r.AddComponent<TheUI>("TheUI");
    r.AddComponent<ActionSelector>("ActionSelector");
    r.AddComponent<TheGame>("TheGame");
    r.AddComponent<TheCamera>("TheCamera");
    r.AddComponent<PlayerCharacter>("PlayerCharacter");
    r.AddComponent<UIPanel>("UIPanel");
    r.AddComponent<BlackPanel>("BlackPanel", "UIPanel");
    r.AddComponent<ReadPanel>("ReadPanel", "UIPanel");

    // What the game loop asks of the character and the camera.
    GameLinks::character_position = []() -> std::optional<Vec3> {
        if (PlayerCharacter* pc = PlayerCharacter::Get()) return pc->GetTransform().Position();
        return std::nullopt;
    };
    GameLinks::move_character = [](const Vec3& pos) {
        if (PlayerCharacter* pc = PlayerCharacter::Get()) pc->Teleport(pos);
    };
    GameLinks::character_dead = [] {
        PlayerCharacter* pc = PlayerCharacter::Get();
        return pc && pc->is_dead;
    };
    GameLinks::camera_move_to = [](const Vec3& pos) {
        if (TheCamera* cam = TheCamera::Get()) cam->MoveToTarget(pos);
    };
    TheAudio::LinkGameLoop();

    // Roots the game loop makes from its templates when the scene has none.
    GameLinks::scene_has_hud = [](Scene& scene) { return scene.FindComponent<TheUI>(true) != nullptr; };
    GameLinks::scene_has_action_selector = [](Scene& scene) {
        return scene.FindComponent<ActionSelector>(true) != nullptr;
    };

    // World objects the game loop makes again at scene start.
    GameLinks::spawn_item = [](const std::string& uid, SceneObject* parent) { Item::Spawn(uid, parent); };

    // The black panel's part of every scene start.
    GameLinks::fade_from_black = [] {
        if (BlackPanel* black = BlackPanel::Get()) {
            black->Show(true);
            black->Hide(false);
        }
    };
}

}  // namespace Tarnwick
