#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "actions/SAction.h"
#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "engine/content/Fields.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// The default pack ships one asset of every action, and each is within the player's reach in the
// first scene: listed by an item, by a world object of the Meadow, or by a construction the
// player can build there.
TEST(MeadowActionsTest, every_action_kind_is_in_the_pack_and_offered_by_an_item_a_meadow_object_or_a_construction) {
    SaveSystem::Reset();
    PlayerData::Unload();
    {
        TestWorld world(TestWorld::DefaultContent());
        ASSERT_TRUE(world.LoadContent());
        ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
        // Each construction once built, far from everything else.
        for (const ConstructionData* c : ConstructionData::GetAll())
            if (c->construction_prefab) c->construction_prefab->Instantiate(world.GetScene(), {500, 0, 500}, Math::kIdentity);
        world.Frames(1);

        std::set<const SAction*> offered;
        for (const ItemData* item : ItemData::GetAll())
            for (const SAction* a : item->actions) offered.insert(a);
        for (Selectable* s : Selectable::GetAll())
            for (const SAction* a : s->actions) offered.insert(a);

        std::map<std::string, int> kinds;  // action class -> assets offered
        for (auto& asset : world.GetEngine().Content().All()) {
            auto* action = dynamic_cast<const SAction*>(asset.get());
            if (!action) continue;
            const TypeInfo* type = TypeRegistry::Get().Find(typeid(*action));
            ASSERT_NE(type, nullptr);
            EXPECT_TRUE(offered.count(action)) << type->name << " \"" << action->title << "\" is offered nowhere";
            kinds[type->name] += offered.count(action) ? 1 : 0;
        }
        for (const char* kind :
             {"ActionAddFuel", "ActionAttack", "ActionBuild", "ActionCook", "ActionCut", "ActionCutPlant",
              "ActionDestroy", "ActionDig", "ActionDigAuto", "ActionDrinkPond", "ActionDrop", "ActionEat",
              "ActionEquip", "ActionFill", "ActionFillProvider", "ActionFish", "ActionHarvest", "ActionPlant",
              "ActionRead", "ActionSetTrap", "ActionSleep", "ActionSplit", "ActionStorage", "ActionTake",
              "ActionWaterPlant"})
            EXPECT_GE(kinds[kind], 1) << kind;
    }
    PlayerData::Unload();
    SaveSystem::Reset();
}

}  // namespace
}  // namespace Tarnwick
