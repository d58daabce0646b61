#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"
#include "game/TheCamera.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// The default pack's meadow, as `make play` starts it: the character stands on the collider
// ground, the navigation mesh is built at scene start and the camera follows.
TEST(MeadowMovementTest, TheCharacterWalksAPathAcrossTheMeadowAndTheCameraFollows) {
    // A record left in memory by an earlier test's save would be loaded as this game's.
    SaveSystem::Reset();
    PlayerData::Unload();
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
    world.Frames(2);
    NavMesh* nav = world.GetScene().FindSystem<NavMesh>();
    ASSERT_TRUE(nav && nav->IsBuilt());
    PlayerCharacter* pc = PlayerCharacter::Get();
    ASSERT_TRUE(pc && pc->rigid && pc->collide);
    TheCamera* cam = TheCamera::Get();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->follow_target.Get(), &pc->GetSceneObject());

    Vec3 goal(16.f, 0.f, -3.f);  // past the tree at (12.8, -1.9)
    pc->MoveTo(goal);
    ASSERT_TRUE(pc->path_found);
    world.Seconds(8.f);
    EXPECT_NEAR(Math::FlatDistance(pc->GetTransform().Position(), goal), 0.f, 0.3f);
    EXPECT_NEAR(pc->GetTransform().Position().y, 0.f, 0.05f) << "stands on the ground";
    EXPECT_NEAR(Math::FlatDistance(cam->GetTargetPos(), pc->GetTransform().Position()), 0.f, 0.5f);
}

}  // namespace
}  // namespace Tarnwick
