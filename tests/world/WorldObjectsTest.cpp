/*
 * Tests the objects that stand in a scene: selectables and their queries, actions, destructibles,
 * items and hover outlines. A small content pack is written to disk and loaded into a real engine,
 * and tests then use the placed Oak and Log, templates from the pack or bare objects made in code.
 * Two kinds of state are checked side by side: the live objects in the scene and the PlayerData
 * record of what was removed or dropped, which has to agree with them. Effects that need time,
 * such as removal, shaking, spoiling and outlines, are seen only after the test has stepped the
 * world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/AAction.h"
#include "actions/MAction.h"
#include "data/GroupData.h"
#include "data/ItemData.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "state/PlayerData.h"
#include "state/UniqueID.h"
#include "support/GameWorldTest.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

// A small content pack: groups, items with world templates, a tree and a scene holding them.
const char* kFiles[][2] = {
    {"Groups/wood.json", R"({"$type": "GroupData", "title": "Wood"})"},
    {"Groups/fire.json", R"({"$type": "GroupData", "title": "Fire"})"},
    {"Items/wood.json", R"({"$type": "ItemData", "id": "wood", "title": "Wood", "groups": ["Groups/wood"],
        "inventory_max": 10, "item_prefab": "Templates/WoodItem"})"},
    {"Items/berry.json", R"({"$type": "ItemData", "id": "berry", "inventory_max": 20,
        "durability_type": "Spoilage", "durability": 5, "container_data": "Items/seed",
        "item_prefab": "Templates/BerryItem"})"},
    {"Items/seed.json", R"({"$type": "ItemData", "id": "seed", "durability": 9, "item_prefab": "Templates/SeedItem"})"},
    {"Templates/WoodItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/wood"}]})"},
    {"Templates/BerryItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/berry"}]})"},
    {"Templates/SeedItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/seed"}]})"},
    {"Templates/Tree.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable", "groups": ["Groups/wood"]},
        {"$type": "Destructible", "hp": 10, "loots": ["Items/wood", "Items/wood"],
         "loots_random": [{"item": "Items/berry", "probability": 1}, {"item": "Items/seed", "probability": 0}]}],
      "children": [{"name": "Trunk", "components": [{"$type": "BoxCollider", "size": [0.4, 2, 0.4]},
                                                    {"$type": "MeshFilter", "primitive": "Cylinder"},
                                                    {"$type": "MeshRenderer"}]}]})"},
    {"Templates/Camp.json", R"({"$type": "Template", "name": "Camp", "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer"}, {"$type": "AudioSource"},
        {"$type": "CanvasGroup"}, {"$type": "Destructible", "hp": 5}, {"$type": "Selectable"}]})"},
    {"Templates/Firepit.json", R"({"$type": "Template", "components": [{"$type": "Selectable"}], "children": [
        {"name": "Logs", "components": [{"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer"}]},
        {"name": "Flames", "active": false,
         "components": [{"$type": "MeshFilter", "primitive": "Sphere"}, {"$type": "MeshRenderer"}]},
        {"name": "Glow", "components": [{"$type": "MeshFilter", "primitive": "Sphere"}, {"$type": "MeshRenderer"}]}]})"},
    {"Materials/outline.json", R"({"$type": "Material", "color": [1, 1, 0]})"},
    {"Scenes/Test.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData"}]},
        {"template": "Templates/Tree", "name": "Oak", "position": [5, 0, 0],
         "overrides": {"UniqueID": {"unique_id": "oak1"}}},
        {"template": "Templates/WoodItem", "name": "Log", "position": [-3, 0, 0],
         "overrides": {"UniqueID": {"unique_id": "log1"}, "Item": {"quantity": 4}}}]})"},
    {"Scenes/Other.json", R"({"$type": "Scene", "objects": [{"name": "Data", "components": [{"$type": "TheData"}]}]})"},
};

// Runs each test in a fresh copy of the pack's Test scene. The tests reach the engine through
// `world`, the scene through GetScene() and the player's record through Data(), all from the base
// fixture.
class WorldObjectsTest : public GameWorldTest {
protected:
    void SetUp() override {
        // The files must be on disk before StartWorld, which brings up the world that uses them.
        for (auto& f : kFiles) content.Write(f[0], f[1]);
        StartWorld("Test");
    }
    // Gives an object with a Selectable and nothing else: no id, no groups, no actions. The
    // position is set before the component is added, so the Selectable starts out in its final
    // place.
    Selectable* Make(const std::string& name, Vec3 pos) {
        SceneObject* o = GetScene().CreateObject(name);
        o->GetTransform().SetPosition(pos);
        return o->AddComponent<Selectable>();
    }
    const GroupData* Group(const std::string& id) {
        return world->GetEngine().Content().Get<GroupData>("Groups/" + id);
    }
    // Taken items are left out because an item can still be listed after it was picked up. Items
    // without data are skipped before their id is read.
    std::vector<Item*> ItemsOf(const std::string& id) {
        std::vector<Item*> out;
        for (Item* i : Item::GetAll())
            if (i->data && i->data->id == id && !i->IsTaken()) out.push_back(i);
        return out;
    }
    // Gives null once the tree has been removed from the scene, so a caller must not keep using it
    // after a kill and a frame.
    Destructible* Oak() {
        SceneObject* o = GetScene().FindObject("Oak");
        return o ? o->GetComponent<Destructible>() : nullptr;
    }
};

TEST_F(WorldObjectsTest, nearest_queries_take_only_strictly_closer_objects_and_give_ties_to_the_earlier_one) {
    // Far from the placed objects: Oak at x 5 is 95 units away and Log at x -3 is 103, so neither
    // can come into the ranges of up to 10 used here.
    Vec3 origin(100, 0, 0);
    Selectable* a = Make("a", origin + Vec3(2, 0, 0));
    Selectable* b = Make("b", origin + Vec3(-2, 0, 0));
    EXPECT_EQ(Selectable::GetNearest(origin, 2.f), nullptr);  // exactly at range: not found
    EXPECT_EQ(Selectable::GetNearest(origin, 2.0001f), a);  // a tie goes to the earlier entry
    a->SetActive(false, false);
    a->SetActive(true, false);  // switched back on: now after b
    EXPECT_EQ(Selectable::GetNearest(origin, 3.f), b);
    // Both objects are 2 units from the origin. The range of 1 on b does not reach it and the
    // range of 5 on a does, so a is found although b now comes first in the list.
    b->use_range = 1.f;
    a->use_range = 5.f;
    EXPECT_EQ(Selectable::GetNearestUseRange(origin, 10.f), a);
    EXPECT_EQ(Selectable::GetNearestGroup(Group("fire"), origin, 10.f), nullptr);
    // Added twice on purpose: the single RemoveGroup below must leave the object without the
    // group.
    b->AddGroup(Group("fire"));
    b->AddGroup(Group("fire"));
    EXPECT_EQ(Selectable::GetNearestGroup(Group("fire"), origin, 10.f), b);
    // An empty list of groups matches nothing, rather than everything.
    EXPECT_FALSE(b->HasGroup(std::vector<const GroupData*>{}));
    b->RemoveGroup(Group("fire"));
    EXPECT_FALSE(b->HasGroup(Group("fire")));
    EXPECT_EQ(Selectable::GetNearestInteractable(origin, 10.f), nullptr);  // no actions, no use handler
}

TEST_F(WorldObjectsTest, culled_objects_are_found_by_no_query_yet_stay_listed_and_set_active_is_idempotent) {
    Vec3 origin(200, 0, 0);
    SceneObject* o = GetScene().CreateObject("s");
    o->GetTransform().SetPosition(origin);
    o->AddComponent<UniqueID>()->unique_id = "culled1";
    Selectable* s = o->AddComponent<Selectable>();
    // Both counts are taken after the Selectable was added, so they include it. Culling must lower
    // the active count by one and leave the full count as it is.
    size_t all = Selectable::GetAll().size();
    size_t active = Selectable::GetAllActive().size();
    s->SetActive(true, true);
    EXPECT_EQ(Selectable::GetAllActive().size(), active);  // not listed twice
    EXPECT_EQ(Selectable::GetByUID("culled1"), s);
    // The second argument decides whether the scene object is switched off too. With true,
    // ActiveSelf turns false as checked below; with false, as in the Camp test, the object stays
    // active and its game components are switched off.
    s->SetActive(false, true);
    EXPECT_EQ(Selectable::GetNearest(origin, 1.f), nullptr);
    EXPECT_EQ(Selectable::GetByUID("culled1"), nullptr);
    EXPECT_EQ(Selectable::GetAll().size(), all);
    EXPECT_EQ(Selectable::GetAllActive().size(), active - 1);
    EXPECT_FALSE(s->GetSceneObject().ActiveSelf());
    s->SetActive(true, true);
    EXPECT_TRUE(s->GetSceneObject().ActiveSelf());

    Selectable* keep = Make("keep", origin);
    // With this flag a request to switch off is ignored, so the object stays in the active list.
    keep->dont_optimize = true;
    keep->SetActive(false, false);
    EXPECT_TRUE(keep->IsActive());
    EXPECT_EQ(Selectable::GetByUID(""), nullptr);  // objects without an id do not match ""
}

// The same checks run on an object from a template and on one put together in code, so the choice
// of what culling switches off cannot depend on how the object was made.
TEST_F(WorldObjectsTest, culling_switches_off_the_game_components_of_the_object_and_leaves_engine_parts_on) {
    const Template* camp = world->GetEngine().Content().Get<Template>("Templates/Camp");
    ASSERT_NE(camp, nullptr);
    SceneObject* from_content = camp->Instantiate(GetScene(), Vec3(40, 0, 0), Quat(1, 0, 0, 0));
    SceneObject* made = GetScene().CreateObject("made");  // made in code
    made->AddComponent<MeshRenderer>();
    made->AddComponent<AudioSource>();
    made->AddComponent<CanvasGroup>();
    made->AddComponent<Destructible>();
    made->AddComponent<Selectable>();
    for (SceneObject* o : {from_content, made}) {
        ASSERT_NE(o, nullptr);
        Selectable* s = o->GetComponent<Selectable>();
        // The object itself stays active here, so the component flags below show what culling did
        // to each part: Destructible goes off, while the renderer, audio source and canvas group
        // stay on.
        s->SetActive(false, false);
        EXPECT_TRUE(o->ActiveSelf()) << o->Name();
        EXPECT_FALSE(o->GetComponent<Destructible>()->Enabled()) << o->Name();
        EXPECT_TRUE(o->GetComponent<MeshRenderer>()->Enabled()) << o->Name();
        EXPECT_TRUE(o->GetComponent<AudioSource>()->Enabled()) << o->Name();
        EXPECT_TRUE(o->GetComponent<CanvasGroup>()->Enabled()) << o->Name() << ": no list of exceptions names it";
        s->SetActive(true, false);
        EXPECT_TRUE(o->GetComponent<Destructible>()->Enabled()) << o->Name();
    }
}

// Actions whose condition a test sets.
class FlagAuto : public AAction {
public:
    bool can = true;
    // Must point at a log before the action runs, as DoAction writes to it without a check.
    // Sharing one log between actions makes their order visible.
    mutable std::vector<std::string>* log = nullptr;
    std::string name;
    bool CanDoAction(PlayerCharacter*, Selectable*) const override { return can; }
    void DoAction(PlayerCharacter*, Selectable*) const override { log->push_back(name); }
};
// Adds a switch on top of the real merge check, so the target group still has to match even when
// `can` is true. Only the Selectable form is overridden; the check for slots remains the base one
// when called through MAction.
class FlagMerge : public MAction {
public:
    bool can = true;
    mutable std::vector<std::string>* log = nullptr;
    bool CanDoAction(PlayerCharacter* c, Selectable* s) const override { return can && MAction::CanDoAction(c, s); }
    void DoAction(PlayerCharacter*, ItemSlot*, Selectable*) const override { log->push_back("merge"); }
};

// Use tries three steps in order: the merge of the selected item, then the automatic actions in
// list order, then onUse. At most one action runs, and onUse follows whether or not one did.
TEST_F(WorldObjectsTest, use_prefers_an_able_merge_then_the_first_able_automatic_action_and_runs_on_use_last) {
    std::vector<std::string> log;
    FlagAuto first, second;
    first.name = "first";
    second.name = "second";
    first.log = second.log = &log;
    FlagMerge merge;
    merge.log = &log;
    merge.merge_target = Group("fire");

    Selectable* s = Make("fire", {0, 0, 50});
    s->AddGroup(Group("fire"));
    // The object keeps plain pointers to local actions, so they are valid only while this test
    // body runs. The order in this list is the order in which they are tried.
    s->actions = {&first, &second};
    s->onUse.Add([&](PlayerCharacter*) { log.push_back("onUse"); });

    // A selected inventory slot holding an item whose actions include the merge.
    auto item = std::make_unique<ItemData>();
    item->id = "torch";
    item->actions = {&merge};
    SceneObject* bar_obj = GetScene().CreateObject("Inventory");
    auto* slot = bar_obj->AddComponent<ItemSlot>();
    auto* bar = bar_obj->AddComponent<InventoryBar>();
    // The bar is filled by hand, without any UI content. selected_slot is an index into this list,
    // so 0 means the one slot made above.
    bar->slots = {slot};
    slot->SetSlot(item.get(), 1, 0.f, true);
    bar->selected_slot = 0;

    // Each row switches off one more candidate than the row before. In the second row the merge is
    // unable, so "first" runs, and "second" stays out of the log although it could run too.
    struct Case {
        bool merge_can, first_can, second_can;
        std::vector<std::string> expected;
    } cases[] = {
        {true, true, true, {"merge", "onUse"}},
        {false, true, true, {"first", "onUse"}},
        {false, false, true, {"second", "onUse"}},
        {false, false, false, {"onUse"}},  // the selector would open; none exists here
    };
    for (auto& c : cases) {
        log.clear();
        // Selected again on each pass, so a pass that ends the selection cannot keep the next one
        // from finding the merge.
        bar->selected_slot = 0;
        merge.can = c.merge_can;
        first.can = c.first_can;
        second.can = c.second_can;
        // No character is passed, so the actions and the onUse handler here must not touch it.
        s->Use(nullptr, s->GetPosition());
        EXPECT_EQ(log, c.expected);
    }
    s->SetEnabled(false);
    log.clear();
    s->Use(nullptr, s->GetPosition());
    EXPECT_TRUE(log.empty());  // a disabled object does not even run onUse
}

TEST_F(WorldObjectsTest, merge_actions_answer_for_objects_and_slots_by_their_target_group) {
    // The plain MAction is used here, so the answers come from the base class alone: the target
    // group against the object's groups, or against those of the item in the slot.
    MAction merge;
    merge.merge_target = Group("wood");
    Selectable* pile = Make("pile", {0, 0, 60});
    EXPECT_FALSE(merge.CanDoAction(nullptr, pile));
    pile->AddGroup(Group("wood"));
    EXPECT_TRUE(merge.CanDoAction(nullptr, pile));
    // The cast picks the Selectable form; a bare nullptr would fit the ItemSlot form equally well
    // and would not compile.
    EXPECT_FALSE(merge.CanDoAction(nullptr, static_cast<Selectable*>(nullptr)));
    auto* slot = GetScene().CreateObject("slot")->AddComponent<ItemSlot>();
    EXPECT_FALSE(merge.CanDoAction(nullptr, slot));  // empty slot
    slot->SetSlot(ItemData::Get("wood"), 2, 0.f, false);
    EXPECT_TRUE(merge.CanDoAction(nullptr, slot));
    auto* item = ItemData::Get("wood");
    MAction other;
    other.merge_target = Group("fire");
    // The unsuitable action comes first, so FindMergeAction has to pass over `other`, whose fire
    // group the pile lacks, and go on to `merge`. The const is cast away because ItemData::Get
    // hands out read-only data.
    const_cast<ItemData*>(item)->actions = {&other, &merge};
    EXPECT_EQ(item->FindMergeAction(pile), &merge);
    EXPECT_EQ(item->FindMergeAction(static_cast<const Selectable*>(nullptr)), nullptr);
    // The item data belongs to the loaded content and outlives these local actions, so the
    // pointers are taken out again before the test ends.
    const_cast<ItemData*>(item)->actions.clear();
}

TEST_F(WorldObjectsTest, destroy_runs_on_destroy_at_once_and_only_once_and_removes_the_object_after_the_delay) {
    Selectable* s = Make("doomed", {0, 0, 70});
    // The reference turns false once the object is gone, so it can be tested after the delay when
    // a plain pointer could not.
    Ref<SceneObject> obj = &s->GetSceneObject();
    int calls = 0;
    s->onDestroy.Add([&] { ++calls; });
    s->Destroy(2.f);
    s->Destroy(2.f);
    EXPECT_EQ(calls, 1);
    // With a delay of 2 seconds the object must still exist at 1.9 and be gone by 2.1. The
    // handler, by contrast, has already run before any time passes.
    world->Seconds(1.9f);
    EXPECT_TRUE(obj);
    world->Seconds(0.2f);
    EXPECT_FALSE(obj);
}

TEST_F(WorldObjectsTest, damage_goes_through_armour_but_always_costs_at_least_one_and_kills_once) {
    Destructible* oak = Oak();
    ASSERT_NE(oak, nullptr);
    // With armour 5 a hit of 3 would come to less than nothing, so it is raised to 1 and leaves 9.
    // A hit of 8 then costs 8 - 5 = 3 and leaves 6.
    oak->hp = 10;
    oak->armor = 5;
    oak->TakeDamage(3);
    EXPECT_EQ(oak->hp, 9);
    oak->TakeDamage(8);
    EXPECT_EQ(oak->hp, 6);
    int deaths = 0;
    oak->onDeath.Add([&] { ++deaths; });
    oak->armor = 0;
    // A hit of 6 on 4 points leaves -2: the value is not held at zero. That makes the next check
    // sharp, as a further hit on the dead object would show as a lower number.
    oak->hp = 4;
    oak->TakeDamage(6);
    EXPECT_EQ(oak->hp, -2);
    EXPECT_TRUE(oak->IsDead());
    oak->TakeDamage(6);
    oak->Kill();
    EXPECT_EQ(oak->hp, -2);
    EXPECT_EQ(deaths, 1);
}

TEST_F(WorldObjectsTest, a_killed_tree_drops_its_loot_and_stays_removed_while_its_loot_stays) {
    Destructible* oak = Oak();
    ASSERT_NE(oak, nullptr);
    Vec3 pos = oak->GetTransform().Position();
    // Far more than the tree's 10 points, so one hit kills it. The frame that follows lets the
    // removal take effect before the scene is searched.
    oak->TakeDamage(100);
    world->Frames(1);
    EXPECT_EQ(GetScene().FindObject("Oak"), nullptr);
    auto wood = ItemsOf("wood");
    ASSERT_EQ(wood.size(), 3u);  // two loots and the scene's own log
    EXPECT_EQ(ItemsOf("berry").size(), 1u);  // probability 1
    EXPECT_EQ(ItemsOf("seed").size(), 0u);   // probability 0
    for (Item* i : ItemsOf("berry")) {
        // Loot lands in a ring around the tree, from half a unit to one unit away on the ground.
        // The small margins only absorb rounding.
        float d = Math::FlatDistance(i->GetTransform().Position(), pos);
        EXPECT_GE(d, 0.5f - 1e-4f);
        EXPECT_LE(d, 1.f + 1e-4f);
        EXPECT_TRUE(i->was_dropped);
        EXPECT_NE(Data().GetDroppedItem(i->GetUID()), nullptr);
    }
    EXPECT_TRUE(Data().IsObjectRemoved("oak1"));
    // Two wood and one berry were dropped. The log placed by the scene is not among them, as only
    // items dropped during play have a record here.
    EXPECT_EQ(Data().dropped_items->Count(), 3);

    // The scene starts again from the record: the tree stays gone, the dropped loot comes back
    // through the record (made again by the game loop at start), the scene's log is still there.
    ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
    world->Frames(1);
    EXPECT_EQ(GetScene().FindObject("Oak"), nullptr);
    EXPECT_NE(GetScene().FindObject("Log"), nullptr);
    // Spawn makes an object from an existing record and adds no new one, so two wood from the
    // records and the scene's own log again give three.
    for (auto& [uid, record] : *Data().dropped_items) EXPECT_NE(Item::Spawn(uid, nullptr), nullptr);
    EXPECT_EQ(ItemsOf("wood").size(), 3u);
}

TEST_F(WorldObjectsTest, an_object_made_during_play_leaves_no_removed_entry_when_killed) {
    auto* tree = world->GetEngine().Content().Get<Template>("Templates/Tree");
    SceneObject* built = tree->Instantiate(GetScene(), {0, 0, 20}, Math::kIdentity);
    built->GetComponent<UniqueID>()->unique_id = "built1";
    auto* d = built->GetComponent<Destructible>();
    // This flag marks the tree as made during play, so its death is not recorded. Oak in the test
    // above came from the scene and does get an entry, without which it would stand there again
    // after a reload. The id is set so that an entry would have a name to be found under.
    d->was_built = true;
    d->Kill();
    EXPECT_FALSE(Data().IsObjectRemoved("built1"));
}

TEST_F(WorldObjectsTest, a_destructible_without_selectable_dies_directly_and_is_not_an_attack_target) {
    SceneObject* o = GetScene().CreateObject("bare");
    o->GetTransform().SetPosition({0, 0, 30});
    Ref<SceneObject> ref = o;
    auto* d = o->AddComponent<Destructible>();
    // The query is made at the object's own position, so only the absent Selectable can keep it
    // from being found.
    EXPECT_EQ(Destructible::GetNearestDestructible({0, 0, 30}, 5.f), nullptr);
    // Without a Selectable to carry out the removal, the Destructible has to remove its own scene
    // object.
    d->Kill();
    world->Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(WorldObjectsTest, attack_queries_skip_culled_objects_and_the_centre_is_raised_by_a_tenth) {
    Destructible* oak = Oak();
    Vec3 pos = oak->GetTransform().Position();
    EXPECT_EQ(Destructible::GetNearestAutoAttack(pos, 1.f), oak);
    EXPECT_EQ(oak->GetCenter(), pos + Vec3(0, 0.1f, 0));
    // Culling hides the tree from attack queries although it still stands in the scene; switching
    // it on again is needed before the last two checks mean anything.
    oak->GetSelectable()->SetActive(false, false);
    EXPECT_EQ(Destructible::GetNearestAutoAttack(pos, 1.f), nullptr);
    oak->GetSelectable()->SetActive(true, false);
    // Turning this off only takes the object out of automatic attacks. The wider query for
    // destructibles still finds it.
    oak->attack_by_default = false;
    EXPECT_EQ(Destructible::GetNearestAutoAttack(pos, 1.f), nullptr);
    EXPECT_EQ(Destructible::GetNearestDestructible(pos, 1.f), oak);
}

TEST_F(WorldObjectsTest, a_hit_during_a_shake_keeps_the_first_centre_and_the_object_comes_back_to_it) {
    Destructible* oak = Oak();
    Vec3 start = oak->GetTransform().Position();
    // Raised well above the damage dealt, so the tree survives the hits and the shake can finish.
    oak->hp = 1000;
    oak->TakeDamage(1);
    // Five frames into the shake the tree is away from its centre. If the second hit took the
    // current position as the new centre, the tree would come to rest beside its old place.
    world->Frames(5);
    oak->TakeDamage(1);  // displaced by now
    world->Seconds(1.f);
    EXPECT_FALSE(oak->IsShaking());
    EXPECT_LT(Math::Distance(oak->GetTransform().Position(), start), 0.01f);
}

TEST_F(WorldObjectsTest, separate_hits_leave_the_object_exactly_where_it_stood) {
    Destructible* oak = Oak();
    const Vec3 start = oak->GetTransform().Position();
    // A hundred hits must not kill the tree. Repeating them shows up any small error that would
    // add up, which is why the position is compared exactly and not with a tolerance.
    oak->hp = 100000;
    for (int hit = 0; hit < 100; ++hit) {
        oak->TakeDamage(1);
        // One second is longer than a shake, so each hit here starts from rest; the check below
        // confirms it.
        world->Seconds(1.f);
        ASSERT_FALSE(oak->IsShaking()) << hit;
        ASSERT_EQ(oak->GetTransform().Position(), start) << "after hit " << hit;
    }
}

TEST_F(WorldObjectsTest, a_destructible_is_on_the_frame_pass_only_while_it_shakes) {
    Destructible* oak = Oak();
    const Vec3 start = oak->GetTransform().Position();
    oak->hp = 1000;
    world->Frames(2);
    // Counts everything on the scene's update list, so the checks compare against a count taken
    // just before instead of a fixed number.
    auto listed = [&] { return GetScene().UpdateListSize(); };
    // Idle: switching it off and on again does not put it on the pass.
    size_t before = listed();
    oak->SetEnabled(false);
    oak->SetEnabled(true);
    EXPECT_EQ(listed(), before);
    // A hit puts it on at once; switched off and on while shaking, it stays on and finishes.
    oak->TakeDamage(1);
    EXPECT_EQ(listed(), before + 1);
    world->Frames(3);
    EXPECT_NE(oak->GetTransform().Position(), start);
    // Switching off in the middle of a shake takes the tree off the list but does not end the
    // shake. Once on again it goes on from there and still comes back exactly to its start.
    oak->SetEnabled(false);
    EXPECT_EQ(listed(), before);
    oak->SetEnabled(true);
    EXPECT_EQ(listed(), before + 1);
    world->Seconds(1.f);
    EXPECT_FALSE(oak->IsShaking());
    EXPECT_EQ(oak->GetTransform().Position(), start);
    // The end of the shake took it off: the next hit puts it on again.
    before = listed();
    oak->TakeDamage(1);
    EXPECT_EQ(listed(), before + 1);
}

TEST_F(WorldObjectsTest, kill_in_does_nothing_once_the_object_is_gone) {
    Destructible* oak = Oak();
    int deaths = 0;
    oak->onDeath.Add([&] { ++deaths; });
    oak->KillIn(0.5f);
    // The object goes before the half second is up, without being killed. The second that follows
    // runs past the planned moment, and the pending kill must find nothing to act on.
    GetScene().DestroyNow(&oak->GetSceneObject());
    world->Seconds(1.f);
    EXPECT_EQ(deaths, 0);
}

TEST_F(WorldObjectsTest, stacks_are_taken_whole_or_not_at_all) {
    Item* log = GetScene().FindObject("Log")->GetComponent<Item>();
    ASSERT_EQ(log->quantity, 4);
    // One berry in each slot leaves no free slot anywhere, so the room for wood depends on slot 0
    // alone once it has been cleared and refilled.
    for (int s = 0; s < PlayerData::inventory_size; ++s) Data().AddItemAt("berry", s, 1, 1.f);
    Data().RemoveItemAt(0, 1);
    Data().AddItemAt("wood", 0, 7, 0.f);  // room for 3 more wood only
    EXPECT_FALSE(log->CanTakeItem());
    // The log holds 4 and a slot takes at most 10 wood, so 7 + 4 does not fit. Nothing is taken,
    // not even the 3 that would have fitted.
    log->TakeItem();
    EXPECT_EQ(Data().CountItemType("wood"), 7);
    // Now 6 + 4 makes exactly 10, so the whole stack fits. It also fills the slot, which is why
    // the double take is tried once more below with space to spare.
    Data().RemoveItemAt(0, 1);  // now room for 4
    log->TakeItem();
    log->TakeItem();  // a second take in the same frame must not add the stack again
    EXPECT_EQ(Data().CountItemType("wood"), 10);
    EXPECT_TRUE(Data().IsObjectRemoved("log1"));  // a scene-placed item is remembered as taken

    // With room for both, a second take of the same stack in one frame still adds nothing.
    for (int s = 0; s < PlayerData::inventory_size; ++s) Data().RemoveItemAt(s, 1000);
    Item* dropped = Item::Create(ItemData::Get("wood"), {3, 0, 3}, 4, 0.f);
    ASSERT_NE(dropped, nullptr);
    std::string uid = dropped->GetUID();
    // The first take has to mark the item at once, because no frame passes before the second. The
    // count of 4 shows that the stack went in once, and the dropped record goes with it.
    dropped->TakeItem();
    dropped->TakeItem();
    EXPECT_EQ(Data().CountItemType("wood"), 4);
    EXPECT_EQ(Data().GetDroppedItem(uid), nullptr);
}

TEST_F(WorldObjectsTest, a_dropped_item_keeps_its_record_durability_and_spoils_into_its_container) {
    // The last two arguments are the quantity and the durability. The 2.5 differs from the 5 in
    // the item's own data, so a value reset along the way would be noticed in the record or in the
    // slot.
    Item* berry = Item::Create(ItemData::Get("berry"), {1, 0, 1}, 3, 2.5f);
    ASSERT_NE(berry, nullptr);
    std::string uid = berry->GetUID();
    EXPECT_EQ(Data().GetDroppedItem(uid)->durability, 2.5f);
    EXPECT_EQ(Data().GetDroppedItem(uid)->scene, "Test");
    berry->TakeItem();
    int slot = Data().GetFirstItemSlot("berry", 20);
    ASSERT_GE(slot, 0);
    EXPECT_FLOAT_EQ(Data().GetItemSlot(slot)->durability, 2.5f);
    EXPECT_EQ(Data().GetDroppedItem(uid), nullptr);

    Item* rotten = Item::Create(ItemData::Get("berry"), {2, 0, 2}, 3, 1.f);
    // Changed in the record, not on the object: the item reads its durability from there and finds
    // itself spoiled on its next frame.
    Data().GetDroppedItem(rotten->GetUID())->durability = 0.f;
    world->Frames(2);  // its own frame step spoils it
    auto seeds = ItemsOf("seed");
    ASSERT_EQ(seeds.size(), 1u);
    // The replacement keeps the quantity and the position of the spoiled stack but starts with the
    // seed's own durability of 9, not with the spent value of the berry.
    EXPECT_EQ(seeds[0]->quantity, 3);
    EXPECT_FLOAT_EQ(Data().GetDroppedItem(seeds[0]->GetUID())->durability, 9.f);
    EXPECT_LT(Math::Distance(seeds[0]->GetTransform().Position(), Vec3(2, 0, 2)), 1e-4f);
}

TEST_F(WorldObjectsTest, spawn_needs_a_known_record_and_leaves_a_record_it_cannot_use) {
    EXPECT_EQ(Item::Spawn("no-such-uid", nullptr), nullptr);
    // The pack has no item with this id, so the record is valid but cannot be turned into an
    // object. Spawn must return null without deleting it.
    auto record = Data().AddDroppedItem("unknown", "Test", Vec3(0.f), 1, 0.f);
    EXPECT_EQ(Item::Spawn(record->uid, nullptr), nullptr);
    EXPECT_NE(Data().GetDroppedItem(record->uid), nullptr);  // spawn leaves the record alone
}

// An item whose world template is `prefab`: whether a dropped copy is made, and what the
// content check says of it.
struct ShapeCase {
    const char* name;
    // The text written as Templates/Prefab.json, which the wood item in the test names as its
    // world template.
    const char* prefab;
    const char* missing;  // named by the content error; empty: no error, the item is made
    // Lets the test framework print a case by its name instead of as raw bytes.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

// Not built on GameWorldTest, because the content differs from case to case. The test writes its
// own pack and starts its own world.
class ItemTemplateShape : public ::testing::TestWithParam<ShapeCase> {};

// Checks one rule at two points: the content check names what the template lacks, and Item::Create
// gives null for the same template. Both must agree, so that a reported template never leads to
// half an item.
TEST_P(ItemTemplateShape, a_dropped_item_is_made_exactly_when_its_copy_has_item_selectable_and_id) {
    const ShapeCase& c = GetParam();
    TempDir content;
    content.Write("Items/wood.json", R"({"$type": "ItemData", "id": "wood", "item_prefab": "Templates/Prefab"})");
    content.Write("Templates/Prefab.json", c.prefab);
    // This template and NoSelectable are written in every case as bases for the instance cases.
    // NoSelectable by itself causes no error, since the check follows an item's item_prefab.
    content.Write("Templates/Full.json", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
        {"$type": "Selectable"}, {"$type": "Item", "data": "Items/wood"}]})");
    content.Write("Templates/NoSelectable.json", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
        {"$type": "Item", "data": "Items/wood"}]})");
    content.Write("Scenes/Test.json", R"({"$type": "Scene", "objects": [{"name": "Data", "components": [{"$type": "TheData"}]}]})");
    TestWorld world(content.Path());
    // The result is not asserted, because some cases are meant to load with an error. The scene
    // below must start all the same.
    world.LoadContent();
    std::vector<std::string> errors = world.GetEngine().Content().Errors();
    if (*c.missing) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Items/wood.json:1: item_prefab 'Templates/Prefab' makes an object without " +
                                 std::string(c.missing)),
                  std::string::npos)
            << errors[0];
    } else {
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    ASSERT_TRUE(world.GetEngine().LoadScene("Test"));
    // There is no fixture to set up the player here, so the data is made by hand. It is held in a
    // static and has to be unloaded at the end, or it would carry over into the next test.
    PlayerData::player_data = std::make_shared<PlayerData>("player");
    PlayerData::player_data->FixData();
    Item* item = Item::Create(ItemData::Get("wood"), {1, 0, 2}, 3, 0.f);
    EXPECT_EQ(item != nullptr, !*c.missing);
    // The record and the object come together or not at all. A record left behind without an
    // object would be a dropped item that nobody can pick up.
    EXPECT_EQ(PlayerData::Get()->dropped_items->Count(), *c.missing ? 0 : 1) << "no record without an object";
    if (item) {
        EXPECT_EQ(item->quantity, 3);
        EXPECT_TRUE(item->GetComponent<Selectable>());
        EXPECT_NE(PlayerData::Get()->GetDroppedItem(item->GetUID()), nullptr);
    }
    PlayerData::Unload();
}

// Each name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. The instance cases show that the check looks at the finished template: a part may
// come from the base or be added by the instance. Where several parts are missing, the error lists
// them in one text, as in "Item, UniqueID".
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemTemplateShape,
    ::testing::Values(
        ShapeCase{"complete", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
            {"$type": "Selectable"}, {"$type": "Item", "data": "Items/wood"}]})", ""},
        ShapeCase{"instance_with_overrides", R"({"$type": "Template", "template": "Templates/Full",
            "overrides": {"Item": {"quantity": 2}}})", ""},
        ShapeCase{"instance_adding_the_selectable", R"({"$type": "Template", "template": "Templates/NoSelectable",
            "components": [{"$type": "Selectable"}]})", ""},
        ShapeCase{"instance_lacking_the_selectable", R"({"$type": "Template", "template": "Templates/NoSelectable"})",
                  "Selectable"},
        ShapeCase{"only_the_id_missing", R"({"$type": "Template", "components": [{"$type": "Selectable"},
            {"$type": "Item", "data": "Items/wood"}]})", "UniqueID"},
        ShapeCase{"only_the_selectable_missing", R"({"$type": "Template", "components": [{"$type": "UniqueID"},
            {"$type": "Item", "data": "Items/wood"}]})", "Selectable"},
        ShapeCase{"only_a_selectable", R"({"$type": "Template", "components": [{"$type": "Selectable"}]})",
                  "Item, UniqueID"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldObjectsTest, the_outline_copies_only_meshes_and_follows_the_hover_state) {
    auto* tree = world->GetEngine().Content().Get<Template>("Templates/Tree");
    // Counted before the tree copy is made. The copy adds one, so the later check for one more
    // means that the outline added none.
    size_t selectables = Selectable::GetAll().size();
    SceneObject* t = GetScene().CreateObject("placeholder");
    (void)t;
    SceneObject* copy = tree->Instantiate(GetScene(), {0, 0, 40}, Math::kIdentity);
    Selectable* s = copy->GetComponent<Selectable>();
    // Set before the first frame step, as the outline is built while the scene runs and uses the
    // material given here.
    s->generate_outline = true;
    s->outline_material = world->GetEngine().Content().Get<Material>("Materials/outline");
    world->Frames(3);
    SceneObject* outline = s->outline.Get();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->Name(), "OutlineMesh");
    // Nobody hovers over the tree, so the outline exists but stays switched off.
    EXPECT_FALSE(outline->ActiveSelf());
    EXPECT_EQ(outline->GetComponent<Selectable>(), nullptr);
    // A second UniqueID would put the same id in the scene twice, so the copy must carry the mesh
    // parts without the game components.
    EXPECT_EQ(outline->GetComponent<UniqueID>(), nullptr);
    auto* renderer = outline->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMaterial(0), s->outline_material);
    EXPECT_FALSE(renderer->cast_shadows);
    EXPECT_EQ(Selectable::GetAll().size(), selectables + 1);  // no phantom selectables
    // More frames with the outline already in place: it must be kept, not built again.
    world->Frames(5);
    EXPECT_EQ(copy->GetTransform().Children().size(), 2u);  // Trunk and one outline, not one per frame
}

TEST_F(WorldObjectsTest, the_outline_copies_only_active_enabled_renderers) {
    auto* pit = world->GetEngine().Content().Get<Template>("Templates/Firepit");
    ASSERT_NE(pit, nullptr);
    SceneObject* copy = pit->Instantiate(GetScene(), {0, 0, 45}, Math::kIdentity);
    Selectable* s = copy->GetComponent<Selectable>();
    s->generate_outline = true;
    s->outline_material = world->GetEngine().Content().Get<Material>("Materials/outline");
    SceneObject* glow = GetScene().FindObject("Glow");
    ASSERT_NE(glow, nullptr);
    // Flames is inactive in the template and Glow loses its renderer here, which covers both ways
    // of not being drawn. This has to happen before the first frames, when the outline is built.
    // Logs is the only mesh left.
    glow->GetComponent<MeshRenderer>()->SetEnabled(false);
    world->Frames(2);
    SceneObject* outline = s->outline.Get();
    ASSERT_NE(outline, nullptr);
    // With a single mesh the outline object carries it itself and needs no children, so a child
    // here would mean that Flames or Glow had been copied too.
    EXPECT_TRUE(outline->GetTransform().Children().empty()) << "only the logs are outlined";
    EXPECT_TRUE(outline->GetComponent<MeshFilter>()->GetMesh() ==
                GetScene().FindObject("Logs")->GetComponent<MeshFilter>()->GetMesh());
}

}  // namespace
}  // namespace Tarnwick
