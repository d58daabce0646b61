/*
 * Fills the type registry with the classes the game adds to the engine, pairing each C++ class
 * with the string it is registered under. One function does the work: it runs the engine's own
 * registration, then adds data and action classes as assets, then scene components as behaviours.
 * Some calls pass a second string naming a parent type, which is how the small hierarchies of
 * actions and panels are told to the registry. Nothing is returned; the result is the state of the
 * shared TypeRegistry, so the call belongs before any content that uses these types is loaded.
 */
#include "GameTypes.h"

#include "actions/AAction.h"
#include "actions/ActionAddFuel.h"
#include "actions/ActionAttack.h"
#include "actions/ActionBuild.h"
#include "actions/ActionCook.h"
#include "actions/ActionCut.h"
#include "actions/ActionCutPlant.h"
#include "actions/ActionDestroy.h"
#include "actions/ActionDig.h"
#include "actions/ActionDigAuto.h"
#include "actions/ActionDrinkPond.h"
#include "actions/ActionDrop.h"
#include "actions/ActionEat.h"
#include "actions/ActionEquip.h"
#include "actions/ActionFill.h"
#include "actions/ActionFillProvider.h"
#include "actions/ActionFish.h"
#include "actions/ActionHarvest.h"
#include "actions/ActionPlant.h"
#include "actions/ActionRead.h"
#include "actions/ActionSetTrap.h"
#include "actions/ActionSleep.h"
#include "actions/ActionSplit.h"
#include "actions/ActionStorage.h"
#include "actions/ActionTake.h"
#include "actions/ActionWaterPlant.h"
#include "actions/MAction.h"
#include "actions/SAction.h"
#include "creatures/Animal.h"
#include "creatures/AnimalAnim.h"
#include "creatures/Bird.h"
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
#include "fx/ChestAnim.h"
#include "fx/GrassCircle.h"
#include "fx/GrassField.h"
#include "fx/GrassMesh.h"
#include "fx/ItemAnimFX.h"
#include "fx/ItemMergeFX.h"
#include "fx/ItemSelectedFX.h"
#include "fx/ItemTakeFX.h"
#include "fx/SpawnFX.h"
#include "fx/SpriteShadow.h"
#include "game/TheAudio.h"
#include "game/TheCamera.h"
#include "game/SceneEntrance.h"
#include "game/SceneExit.h"
#include "game/TheGame.h"
#include "game/TheRender.h"
#include "guide/DisplayTables.h"
#include "guide/ExcelReader.h"
#include "guide/GoogleADSManager.h"
#include "guide/Main.h"
#include "guide/Tables.h"
#include "player/JoystickMobile.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerCharacterAnim.h"
#include "player/PlayerCharacterEquip.h"
#include "world/EquipAttach.h"
#include "world/EquipItem.h"
#include "player/PlayerControls.h"
#include "player/PlayerControlsMouse.h"
#include "state/UniqueID.h"
#include "ui/ActionSelector.h"
#include "ui/AttributeBar.h"
#include "ui/ActionSelectorButton.h"
#include "ui/ActionSelectorUI.h"
#include "ui/CategorySlot.h"
#include "ui/CraftBar.h"
#include "ui/CraftInfoPanel.h"
#include "ui/CraftSubBar.h"
#include "ui/BlackPanel.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/ProgressBar.h"
#include "ui/ReadPanel.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"
#include "ui/TimeClockUI.h"
#include "ui/UIPanel.h"
#include "world/BonusAura.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/DigSpot.h"
#include "world/Firepit.h"
#include "world/Item.h"
#include "world/Lure.h"
#include "world/ItemProvider.h"
#include "world/Plant.h"
#include "world/Projectile.h"
#include "world/Selectable.h"
#include "world/Spawner.h"
#include "world/Trap.h"

namespace Tarnwick {

// A new asset or component class needs its header above and one line in here. The compiler checks
// the class in the angle brackets but not the strings, so renaming a class leaves its registered
// name and any parent string that mentions it unchanged. The content fuzz target calls this once
// at start-up and then builds a new Engine for every input it runs, relying on the entries to
// outlast each Engine.
void RegisterGameTypes() {
    // Kept for the life of the process: the first call does the work and later ones return at
    // once, so no type is added twice. It is a plain bool with no lock, so calls must not overlap
    // on several threads.
    static bool done = false;
    if (done) return;
    // Set before the work rather than after it, so a nested call made during registration would
    // return instead of starting over. It also means that a first call left by an exception is not
    // repeated by the next one.
    done = true;
    // Engine types go first, so they are in place before the first game type is added.
    RegisterEngineTypes();
    // Bound by reference, so the additions below land in the shared registry and not in a local
    // copy.
    TypeRegistry& r = TypeRegistry::Get();
    // Assets
    r.AddAsset<GroupData>("GroupData");
    // Items, constructions and plants share the parent name CraftData, which appears here only as
    // a parent and gets no entry of its own.
    r.AddAsset<ItemData>("ItemData", "CraftData");
    r.AddAsset<ConstructionData>("ConstructionData", "CraftData");
    r.AddAsset<PlantData>("PlantData", "CraftData");
    r.AddAsset<AttributeData>("AttributeData");
    r.AddAsset<BonusEffectData>("BonusEffectData");
    r.AddAsset<GameData>("GameData");
    // SAction is the root of the action assets. MAction and AAction name it as their parent and
    // are added right after it, ahead of the concrete actions that name one of the three.
    r.AddAsset<SAction>("SAction");
    r.AddAsset<MAction>("MAction", "SAction");
    r.AddAsset<AAction>("AAction", "SAction");
    // The second string must follow the action's real base class. ActionCook, for example, names
    // MAction, which names SAction, so it is two steps from the root, while ActionAttack names
    // SAction directly. Similar names do not imply the same parent: ActionDig is under SAction,
    // ActionDigAuto under AAction.
    r.AddAsset<ActionAddFuel>("ActionAddFuel", "MAction");
    r.AddAsset<ActionAttack>("ActionAttack", "SAction");
    r.AddAsset<ActionBuild>("ActionBuild", "SAction");
    r.AddAsset<ActionCook>("ActionCook", "MAction");
    r.AddAsset<ActionCut>("ActionCut", "MAction");
    r.AddAsset<ActionCutPlant>("ActionCutPlant", "AAction");
    r.AddAsset<ActionDestroy>("ActionDestroy", "AAction");
    r.AddAsset<ActionDig>("ActionDig", "SAction");
    r.AddAsset<ActionDigAuto>("ActionDigAuto", "AAction");
    r.AddAsset<ActionDrinkPond>("ActionDrinkPond", "SAction");
    r.AddAsset<ActionDrop>("ActionDrop", "SAction");
    r.AddAsset<ActionEat>("ActionEat", "SAction");
    r.AddAsset<ActionEquip>("ActionEquip", "SAction");
    r.AddAsset<ActionFill>("ActionFill", "MAction");
    r.AddAsset<ActionFillProvider>("ActionFillProvider", "MAction");
    r.AddAsset<ActionFish>("ActionFish", "SAction");
    r.AddAsset<ActionHarvest>("ActionHarvest", "AAction");
    r.AddAsset<ActionPlant>("ActionPlant", "SAction");
    r.AddAsset<ActionRead>("ActionRead", "SAction");
    r.AddAsset<ActionSetTrap>("ActionSetTrap", "SAction");
    r.AddAsset<ActionSleep>("ActionSleep", "SAction");
    r.AddAsset<ActionSplit>("ActionSplit", "SAction");
    r.AddAsset<ActionStorage>("ActionStorage", "AAction");
    r.AddAsset<ActionTake>("ActionTake", "SAction");
    r.AddAsset<ActionWaterPlant>("ActionWaterPlant", "AAction");

    // Components
    r.AddBehaviour<TheData>("TheData");
    r.AddBehaviour<TheAudio>("TheAudio");
    // Has no header of its own in the list above; its declaration arrives through one of the
    // others.
    r.AddBehaviour<PlayAudioAnim>("PlayAudioAnim");
    r.AddBehaviour<TheRender>("TheRender");
    r.AddBehaviour<PlayerControls>("PlayerControls");
    // Added without a parent, like PlayerControls before it, so the registry is told of no link
    // between the two despite the shared prefix.
    r.AddBehaviour<PlayerControlsMouse>("PlayerControlsMouse");
    r.AddBehaviour<JoystickMobile>("JoystickMobile");
    r.AddBehaviour<Selectable>("Selectable");
    r.AddBehaviour<UniqueID>("UniqueID");
    r.AddBehaviour<Destructible>("Destructible");
    r.AddBehaviour<Item>("Item");
    r.AddBehaviour<Projectile>("Projectile");
    r.AddBehaviour<BonusAura>("BonusAura");
    r.AddBehaviour<Lure>("Lure");
    r.AddBehaviour<Trap>("Trap");
    r.AddBehaviour<Spawner>("Spawner");
    r.AddBehaviour<Animal>("Animal");
    r.AddBehaviour<AnimalAnim>("AnimalAnim");
    r.AddBehaviour<Bird>("Bird");
    r.AddBehaviour<Buildable>("Buildable");
    r.AddBehaviour<Construction>("Construction");
    r.AddBehaviour<Plant>("Plant");
    r.AddBehaviour<Firepit>("Firepit");
    r.AddBehaviour<ItemProvider>("ItemProvider");
    r.AddBehaviour<DigSpot>("DigSpot");
    r.AddBehaviour<ItemSlot>("ItemSlot");
    r.AddBehaviour<InventoryBar>("InventoryBar");
    r.AddBehaviour<EquipBar>("EquipBar");
    r.AddBehaviour<TheUI>("TheUI");
    // Despite the prefix, the three ActionSelector types are components, not action assets, and so
    // go through AddBehaviour.
    r.AddBehaviour<ActionSelector>("ActionSelector");
    r.AddBehaviour<ActionSelectorUI>("ActionSelectorUI");
    r.AddBehaviour<ActionSelectorButton>("ActionSelectorButton");
    r.AddBehaviour<CategorySlot>("CategorySlot");
    r.AddBehaviour<CraftBar>("CraftBar");
    r.AddBehaviour<CraftSubBar>("CraftSubBar");
    r.AddBehaviour<TheGame>("TheGame");
    r.AddBehaviour<SceneExit>("SceneExit");
    r.AddBehaviour<SceneEntrance>("SceneEntrance");
    r.AddBehaviour<TheCamera>("TheCamera");
    r.AddBehaviour<PlayerCharacter>("PlayerCharacter");
    r.AddBehaviour<PlayerCharacterAnim>("PlayerCharacterAnim");
    r.AddBehaviour<PlayerCharacterEquip>("PlayerCharacterEquip");
    r.AddBehaviour<EquipItem>("EquipItem");
    r.AddBehaviour<EquipAttach>("EquipAttach");
    // UIPanel is added before the types that name it as parent: the two below, and StorageBar and
    // CraftInfoPanel further down. They are the only components here registered with a parent.
    r.AddBehaviour<UIPanel>("UIPanel");
    r.AddBehaviour<BlackPanel>("BlackPanel", "UIPanel");
    r.AddBehaviour<ReadPanel>("ReadPanel", "UIPanel");
    r.AddBehaviour<ProgressBar>("ProgressBar");
    r.AddBehaviour<AttributeBar>("AttributeBar");
    r.AddBehaviour<TimeClockUI>("TimeClockUI");
    r.AddBehaviour<Tables>("Tables");
    r.AddBehaviour<ExcelReader>("ExcelReader");
    // An ordinary component class from the guide headers, not the program's entry point.
    r.AddBehaviour<Main>("Main");
    r.AddBehaviour<DisplayTables>("DisplayTables");
    r.AddBehaviour<GoogleADSManager>("GoogleADSManager");
    r.AddBehaviour<StorageBar>("StorageBar", "UIPanel");
    r.AddBehaviour<CraftInfoPanel>("CraftInfoPanel", "UIPanel");
    r.AddBehaviour<GrassMesh>("GrassMesh");
    r.AddBehaviour<GrassCircle>("GrassCircle");
    r.AddBehaviour<GrassField>("GrassField");
    r.AddBehaviour<SpawnFX>("SpawnFX");
    r.AddBehaviour<SpriteShadow>("SpriteShadow");
    r.AddBehaviour<ChestAnim>("ChestAnim");
    r.AddBehaviour<ItemTakeFX>("ItemTakeFX");
    r.AddBehaviour<ItemSelectedFX>("ItemSelectedFX");
    r.AddBehaviour<ItemMergeFX>("ItemMergeFX");
    r.AddBehaviour<ItemAnimFX>("ItemAnimFX");
}

}  // namespace Tarnwick
