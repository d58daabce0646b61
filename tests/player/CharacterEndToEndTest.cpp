#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "GameTypes.h"
#include "actions/ActionSleep.h"
#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/TheCamera.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "world/Buildable.h"
#include "world/Construction.h"
#include "world/Destructible.h"
#include "world/Item.h"
#include "world/Projectile.h"
#include "world/Selectable.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"

namespace Tarnwick {
namespace {

namespace fs = std::filesystem;

// Around the meadow's Tree25, with nothing else selectable within six units of the spots used.
const Vec3 kStart(-19.f, 0.f, -7.f);
const Vec3 kAxe(-18.f, 0.f, -9.5f);
const Vec3 kFire(-17.f, 0.f, -5.5f);
const Vec3 kTarget(-23.5f, 0.f, -8.f);
const Vec3 kRock(-14.5f, 0.f, -7.5f);

// The default pack's meadow (navigation mesh ground, trees, the game loop), steered by scripted
// taps on the screen points of what the character should go to, as a player would.
class CharacterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        SaveSystem::Reset();
        PlayerData::Unload();
        Input::SetScreenSize(1280, 720);
        Input::Reset();
        fs::copy(TestWorld::DefaultContent(), content.Path(), fs::copy_options::recursive);
        // A straw target that arrows can hit.
        std::ofstream(content.Path() / "Templates/StrawTarget.json") << R"({"$type": "Template", "components": [
            {"$type": "Selectable", "use_range": 1}, {"$type": "Destructible", "hp": 30, "attack_melee_only": false,
             "shake_on_hit": false},
            {"$type": "BoxCollider", "size": [0.8, 2, 0.8], "center": [0, 1, 0]}]})";
        world = std::make_unique<TestWorld>(content.Path(), 11);
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        // A clear stretch of the meadow by a lone tree; the scene opens behind a fading black
        // panel that takes the pointer, and the camera catches up meanwhile.
        PlayerCharacter::Get()->Teleport(kStart);
        world->Seconds(1.5f);
        NavMesh* nav = world->GetScene().FindSystem<NavMesh>();
        ASSERT_TRUE(nav && nav->IsBuilt());
        ASSERT_NE(PlayerCharacter::Get(), nullptr);
    }
    void TearDown() override {
        world.reset();
        Input::Reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    PlayerCharacter* Pc() { return PlayerCharacter::Get(); }
    PlayerData& Data() { return *PlayerData::Get(); }
    Vec3 At() { return Pc()->GetTransform().Position(); }
    // Plays the script's lines (times from now) while the frames run.
    void Play(const std::string& text, float seconds) {
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.Parse(text, "e2e.txt", errors));
        const double t0 = world->GetEngine().Now();
        const float dt = world->GetEngine().Config().frame_time;
        while (world->GetEngine().Now() - t0 < seconds) {
            script.Apply(world->GetEngine().Now() - t0 + dt);
            world->Frames(1);
        }
    }
    // A finger tap on the screen point where `pos` is seen.
    void Tap(const Vec3& pos) {
        Camera* cam = TheCamera::GetCamera();
        ASSERT_NE(cam, nullptr);
        const Vec3 p = cam->WorldToScreenPoint(pos);
        char line[128];
        std::snprintf(line, sizeof line, "0.02 touch_down 1 %.1f %.1f\n0.07 touch_up 1\n", p.x, p.y);
        Play(line, 0.15f);
    }
    // A tap on a spot that the slot bars cover on this screen: they step aside for it, since
    // they would rightly take it.
    void TapPastTheBars(const Vec3& pos) {
        auto show_bars = [](bool shown) {
            if (InventoryBar* bar = InventoryBar::Get()) bar->GetSceneObject().SetActive(shown);
            if (EquipBar* bar = EquipBar::Get()) bar->GetSceneObject().SetActive(shown);
        };
        show_bars(false);
        Tap(pos);
        show_bars(true);
    }
    // Frames until `done` holds, for at most `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const double end = world->GetEngine().Now() + seconds;
        while (!done()) {
            if (world->GetEngine().Now() > end) return false;
            world->Frames(1);
        }
        return true;
    }
    int Slot(const std::string& id) { return Data().GetFirstItemSlot(id, 1000); }
    void Equip(const std::string& id) {
        const int slot = Slot(id);
        ASSERT_GE(slot, 0) << id;
        Pc()->EquipItem(ItemData::Get(id), slot);
        ASSERT_NE(Pc()->GetEquippedItemData(ItemData::Get(id)->equip_slot), nullptr) << id;
    }
    // The items of `id` lying within `range` of `pos`.
    std::vector<Item*> Lying(const std::string& id, const Vec3& pos, float range) {
        std::vector<Item*> out;
        for (Item* item : Item::GetAll())
            if (!item->IsTaken() && item->data && item->data->id == id &&
                Math::FlatDistance(item->GetTransform().Position(), pos) < range)
                out.push_back(item);
        return out;
    }

    TempDir content;
    std::unique_ptr<TestWorld> world;
};

TEST_F(CharacterEndToEnd, take_an_axe_fell_a_tree_build_a_fire_shoot_get_bitten_eat_sleep_and_starve) {
    // An axe lies a few steps away: a tap walks the character there and takes it.
    const Vec3 axe_at = kAxe;
    ASSERT_NE(Item::Create(ItemData::Get("axe"), axe_at, 1, ItemData::Get("axe")->durability), nullptr);
    Tap(axe_at + Vec3(0, 0.1f, 0));
    ASSERT_TRUE(RunUntil([&] { return Data().CountItemType("axe") == 1; }, 6.f)) << "walked to " << At().x;
    EXPECT_LT(Math::FlatDistance(At(), axe_at), 1.5f);
    EXPECT_TRUE(Lying("axe", axe_at, 2.f).empty());
    Equip("axe");
    const float axe_wear = Pc()->GetEquippedItem(EquipSlot::Hand)->durability;

    // A tap on a tree: the character walks there and chops until it falls; each attack winds up,
    // strikes once and wears the axe by one; the logs drop.
    SceneObject* tree = world->GetScene().FindObject("Tree25");
    ASSERT_NE(tree, nullptr);
    Ref<Destructible> trunk(tree->GetComponent<Destructible>());
    ASSERT_TRUE(trunk);
    const int hp = trunk->hp;
    int attacks = 0, hits = 0;
    double first_attack = -1.0, first_hit = -1.0;
    Pc()->onAttack.Add([&](Destructible*, bool) {
        if (attacks++ == 0) first_attack = world->GetEngine().Now();
    });
    Pc()->onAttackHit.Add([&](Destructible*) {
        if (hits++ == 0) first_hit = world->GetEngine().Now();
    });
    const Vec3 tree_at = tree->GetTransform().Position();
    Tap(tree_at + Vec3(0, 1.f, 0));
    ASSERT_TRUE(RunUntil([&] { return !trunk || trunk->IsDead(); }, 30.f)) << "hp " << (trunk ? trunk->hp : 0);
    world->Seconds(1.5f);  // the wear of the last attack follows its strike
    const int strikes = (hp + 7) / 8;  // the axe's 8 per strike
    EXPECT_EQ(hits, strikes);
    EXPECT_EQ(attacks, strikes);
    EXPECT_GE(first_hit - first_attack, Pc()->GetAttackWindup() - 1e-3) << "the strike waits for the wind-up";
    EXPECT_FLOAT_EQ(Pc()->GetEquippedItem(EquipSlot::Hand)->durability, axe_wear - strikes);
    EXPECT_TRUE(Data().IsObjectRemoved("meadow_Tree25"));
    std::vector<Item*> logs = Lying("wood", tree_at, 4.f);
    ASSERT_GE(logs.size(), 3u);

    // Tapping each log picks it up.
    int wood = 0;
    for (Item* log : logs) {
        Ref<Item> handle(log);
        const int quantity = log->quantity;
        world->Frames(1);
        if (!handle || handle->IsTaken()) continue;
        Tap(handle->GetTransform().Position() + Vec3(0, 0.1f, 0));
        ASSERT_TRUE(RunUntil([&] { return !handle || handle->IsTaken(); }, 8.f));
        wood += quantity;
    }
    EXPECT_EQ(Data().CountItemType("wood"), wood);
    ASSERT_GE(wood, 3);

    // Craft a campfire and tap a clear spot: the character walks there, and the cost is paid only
    // when the fire is built.
    Data().AddItem("stone", 2, ItemData::Get("stone")->durability);
    Pc()->CraftCraftable(ConstructionData::Get("campfire"));
    ASSERT_TRUE(Pc()->IsBuildMode());
    EXPECT_EQ(Data().CountItemType("wood"), wood);
    // A tap just in front of a rock: the ghost there overlaps it and says so, and nothing is built.
    SceneObject* rock = world->GetEngine().Content().Get<Template>("Templates/Rock")->Instantiate(
        world->GetScene(), kRock, Math::kIdentity);
    world->Frames(1);
    // Seen at the top right, under the equipment bar.
    TapPastTheBars(kRock + Vec3(0.f, 0.f, 0.85f));
    world->Frames(2);
    Buildable* ghost = Pc()->GetCurrentBuildable();
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(Pc()->clicked_build);
    EXPECT_EQ(ghost->GetRefusal(), "blocked by " + rock->Name());
    ASSERT_NE(ghost->GetRefusalLabel(), nullptr);
    EXPECT_TRUE(ghost->GetRefusalLabel()->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(ghost->GetRefusalLabel()->GetText(), "blocked by " + rock->Name());
    EXPECT_EQ(Data().CountItemType("stone"), 2);

    const Vec3 fire_at = kFire;
    // The fire site is seen at the screen's bottom edge, under the inventory bar.
    TapPastTheBars(fire_at);
    EXPECT_TRUE(Pc()->clicked_build) << Pc()->GetCurrentBuildable()->GetRefusal();
    EXPECT_EQ(Data().CountItemType("wood"), wood);
    ASSERT_TRUE(RunUntil([&] { return !Pc()->GetCurrentBuildable(); }, 8.f));
    EXPECT_EQ(Data().CountItemType("wood"), wood - 3);
    EXPECT_EQ(Data().CountItemType("stone"), 0);
    Construction* fire = nullptr;
    for (Construction* c : Construction::GetAll())
        if (c->was_built && c->data == ConstructionData::Get("campfire")) fire = c;
    ASSERT_NE(fire, nullptr);
    EXPECT_LT(Math::FlatDistance(fire->GetTransform().Position(), fire_at), 0.3f);
    const std::string fire_uid = fire->GetUID();
    world->Frames(70);  // the build lock ends

    // One save and load mid-run: the loaded game saves the same record.
    const Vec3 saved_at = At();
    TheGame::Get()->Save();
    const fs::path file = SaveSystem::PathOf(Data().filename);
    const std::string first = ReadBytes(file);
    ASSERT_FALSE(first.empty());
    PlayerData::Unload();
    SaveSystem::Reset();
    ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
    world->GetEngine().Frame(0.f);
    ASSERT_NE(Pc(), nullptr);
    EXPECT_LT(Math::FlatDistance(At(), saved_at), 0.05f);
    EXPECT_NE(Construction::GetByUID(fire_uid), nullptr);
    EXPECT_EQ(world->GetScene().FindObject("Tree25"), nullptr);
    EXPECT_EQ(Pc()->GetEquippedItemData(EquipSlot::Hand), ItemData::Get("axe"));
    TheGame::Get()->Save();
    std::string error;
    auto reread = SaveFormat::Read(first, error);
    ASSERT_NE(reread, nullptr) << error;
    reread->last_save = Data().last_save;
    EXPECT_EQ(SaveFormat::Write(*reread), ReadBytes(file));
    world->Seconds(1.5f);  // the black panel of the scene start fades out

    // A bow and arrows: a tap on a target shoots it from afar, one arrow per strike.
    Data().AddItem("bow", 1, ItemData::Get("bow")->durability);
    Data().AddItem("arrow", 5, ItemData::Get("arrow")->durability);
    Equip("bow");
    EXPECT_EQ(Data().CountItemType("axe"), 1) << "the axe went back into the inventory";
    const Vec3 target_at = kTarget;
    SceneObject* straw = world->GetEngine().Content().Get<Template>("Templates/StrawTarget")->Instantiate(
        world->GetScene(), target_at, Math::kIdentity);
    Ref<Destructible> target(straw->GetComponent<Destructible>());
    world->Frames(1);
    Tap(target_at + Vec3(0, 1.f, 0));
    ASSERT_TRUE(RunUntil([&] { return target && target->hp < 30; }, 6.f));
    EXPECT_GT(Math::FlatDistance(At(), target_at), 3.f) << "shot from afar, not walked up to";
    EXPECT_LT(Data().CountItemType("arrow"), 5);
    EXPECT_EQ(Data().CountItemType("arrow") + (30 - target->hp) / 10, 5);
    Pc()->StopAction();
    world->Frames(120);

    // Bites through armour, then under an invulnerability bonus that takes away half (rounded
    // half to even) of what gets through.
    Data().AddItem("bark_hat", 1, ItemData::Get("bark_hat")->durability);
    Equip("bark_hat");
    const int armour = Pc()->GetArmor();
    ASSERT_GT(armour, 0);
    float health = Pc()->GetAttributeValue(AttributeType::Health);
    Pc()->TakeDamage(10);
    EXPECT_FLOAT_EQ(Pc()->GetAttributeValue(AttributeType::Health), health - (10 - armour));
    health = Pc()->GetAttributeValue(AttributeType::Health);
    Data().AddTimedBonus(BonusType::Invulnerable, 0.5f, 4.f);
    Pc()->TakeDamage(10);
    const int through = 10 - armour;
    EXPECT_FLOAT_EQ(Pc()->GetAttributeValue(AttributeType::Health),
                    health - (through - Math::RoundToInt(0.5f * static_cast<float>(through))));

    // A stew is eaten and its bowl comes back.
    Data().SetAttributeValue(AttributeType::Hunger, 40.f);
    Data().AddItem("berry_stew", 1, ItemData::Get("berry_stew")->durability);
    Pc()->EatItem(ItemData::Get("berry_stew"), Slot("berry_stew"));
    EXPECT_EQ(Data().CountItemType("berry_stew"), 0);
    EXPECT_EQ(Data().CountItemType("bowl"), 1);
    EXPECT_FLOAT_EQ(Pc()->GetAttributeValue(AttributeType::Hunger), 40.f + ItemData::Get("berry_stew")->eat_hunger);

    // Sleep speeds the game up; walking wakes the character and the speed comes back.
    ActionSleep bed;
    bed.sleep_speed_mult = 6.f;
    Pc()->Sleep(&bed);
    Play("0.5 key W 1\n", 2.f);
    EXPECT_FALSE(Pc()->IsSleeping());
    EXPECT_FLOAT_EQ(TheGame::Get()->speed_multiplier, 1.f);

    // Starving at a raised game speed: health runs out, the character dies once and the game is
    // over two seconds later.
    Data().RemoveTimedBonus(BonusType::Invulnerable);
    Data().SetAttributeValue(AttributeType::Hunger, 0.f);
    Data().SetAttributeValue(AttributeType::Thirst, 0.f);
    int deaths = 0;
    Pc()->onDeath.Add([&] { ++deaths; });
    TheGame::Get()->SetGameSpeedMultiplier(200.f);
    ASSERT_TRUE(RunUntil([&] { return Pc()->IsDead(); }, 60.f));
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(TheGame::Get()->Enabled());
    world->Seconds(2.1f);
    EXPECT_FALSE(TheGame::Get()->Enabled());
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace Tarnwick
