#include <gtest/gtest.h>

#include "GameTypes.h"
#include "creatures/Animal.h"
#include "creatures/Bird.h"
#include "engine/core/Scene.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"
#include "world/Destructible.h"
#include "world/Spawner.h"
#include "world/Trap.h"

namespace Tarnwick {
namespace {

// The default pack's creatures where the Meadow puts them, met by the character.
struct MeadowCreatures : ::testing::Test {
    std::unique_ptr<TestWorld> world;
    PlayerCharacter* pc = nullptr;

    void SetUp() override {
        RegisterGameTypes();
        SaveSystem::Reset();
        PlayerData::Unload();
        world = std::make_unique<TestWorld>(TestWorld::DefaultContent(), 21);
        ASSERT_TRUE(world->LoadContent());
        ASSERT_TRUE(world->GetEngine().LoadScene("Meadow"));
        Steps(2);
        pc = PlayerCharacter::Get();
        ASSERT_NE(pc, nullptr);
    }
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
        SaveSystem::Reset();
    }
    void Steps(int n) { PhysicsSteps(world->GetEngine(), n); }
    template <typename T>
    T* Find(const char* name) {
        SceneObject* o = world->GetScene().FindObject(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(MeadowCreatures, the_boar_bites_the_rabbits_flee_and_the_crows_fly_off_and_land_again) {
    Animal* boar = Find<Animal>("Boar1");
    Animal* rabbit = Find<Animal>("Rabbit1");
    Bird* crow = Find<Bird>("Crow1");
    ASSERT_TRUE(boar && rabbit && crow);
    EXPECT_EQ(rabbit->behavior, AnimalBehavior::Escape);
    EXPECT_EQ(boar->behavior, AnimalBehavior::Aggressive);

    // Next to the crows: they take off.
    pc->Teleport(crow->GetTransform().Position() + Vec3(0, 0, -2));
    Steps(50);
    EXPECT_EQ(crow->state, BirdState::Fly);

    // Next to a rabbit, in front of it: it runs.
    const Vec3 r = rabbit->GetTransform().Position();
    pc->Teleport(r + rabbit->GetTransform().Forward() * 2.f);
    Steps(60);
    EXPECT_EQ(rabbit->state, AnimalState::Escape);

    // Beside the boar: it bites within its cooldown and wind-up.
    int bites = 0;
    pc->onDamaged.Add([&] { ++bites; });
    pc->Teleport(boar->GetTransform().Position() + boar->GetTransform().Forward() * 1.2f);
    Steps(250);
    EXPECT_GE(bites, 1);

    // Out of its sight (yet within the active area, where culling leaves it running), the crow
    // lands around its home before long.
    pc->Teleport(crow->start_pos + Vec3(0, 0, -15));
    for (int i = 0; i < 3000 && crow->state != BirdState::Sit; ++i) Steps(1);
    EXPECT_EQ(crow->state, BirdState::Sit);
    EXPECT_LT(Math::FlatDistance(crow->GetTransform().Position(), crow->start_pos), 8.f * 1.5f);
}

TEST_F(MeadowCreatures, the_warren_keeps_its_rabbits_up_and_the_snare_catches_one) {
    Spawner* warren = Find<Spawner>("Warren");
    Trap* snare = Find<Trap>("Snare1");
    ASSERT_TRUE(warren && snare);
    // Eight game hours at a high game speed.
    TheGame::Get()->SetGameSpeedMultiplier(200.f);
    Steps(300);
    EXPECT_EQ(static_cast<int>(warren->spawn_list.size()), warren->spawn_max);
    TheGame::Get()->SetGameSpeedMultiplier(1.f);

    // A rabbit sent across the snare is caught.
    Animal* rabbit = Find<Animal>("Rabbit2");
    ASSERT_NE(rabbit, nullptr);
    const Vec3 s = snare->GetTransform().Position();
    pc->Teleport(s + Vec3(0, 0, 12));  // near enough for the rabbit to be awake
    rabbit->GetTransform().SetPosition(s + Vec3(-3, 0, 0));
    rabbit->MoveToCustomTarget(s + Vec3(3, 0, 0), false);
    Steps(250);
    EXPECT_TRUE(snare->triggered);
    EXPECT_EQ(world->GetScene().FindObject("Rabbit2"), nullptr) << "killed, and gone with its loot left";
}

}  // namespace
}  // namespace Tarnwick
