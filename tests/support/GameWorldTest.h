#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "state/PlayerData.h"
#include "support/TestWorld.h"

namespace Tarnwick {

// Loads the world's content, making every content error a test failure, starts an empty player
// record and loads `scene`. Callers wrap it in ASSERT_NO_FATAL_FAILURE to stop on a failure.
inline void LoadWorldScene(TestWorld& world, const std::string& scene) {
    bool ok = world.LoadContent();
    for (auto& e : world.GetEngine().Content().Errors()) ADD_FAILURE() << e;
    ASSERT_TRUE(ok);
    PlayerData::player_data = std::make_shared<PlayerData>("player");
    PlayerData::player_data->FixData();
    ASSERT_TRUE(world.GetEngine().LoadScene(scene)) << scene;
}

// A fresh headless world on a small pack that the test writes into `content`, with an empty
// player record. A fixture's SetUp writes its files, then calls StartWorld with its first scene;
// a content error or a scene that does not load fails the test before its body runs.
class GameWorldTest : public ::testing::Test {
protected:
    void StartWorld(const std::string& scene) {
        world = std::make_unique<TestWorld>(content.Path());
        ASSERT_NO_FATAL_FAILURE(LoadWorldScene(*world, scene));
        world->Frames(1);
    }
    void TearDown() override {
        world.reset();
        PlayerData::Unload();
    }

    Scene& GetScene() { return world->GetScene(); }
    PlayerData& Data() { return *PlayerData::Get(); }

    TempDir content;
    std::unique_ptr<TestWorld> world;
};

}  // namespace Tarnwick
