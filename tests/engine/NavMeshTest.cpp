#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"
#include "engine/render/MeshFilter.h"
#include "support/PhysicsScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

struct NavFixture : ::testing::Test {
    TestWorld world;
    Scene& scene() { return world.GetScene(); }
    NavMesh& nav() { return scene().GetSystem<NavMesh>(); }

    static float Length(const std::vector<Vec3>& pts) {
        float len = 0.f;
        for (size_t i = 1; i < pts.size(); ++i) len += glm::distance(pts[i - 1], pts[i]);
        return len;
    }
    // True when the segment a-b crosses the line z = 0 between x = -half and half.
    static bool CrossesWall(const Vec3& a, const Vec3& b, float half) {
        if ((a.z > 0.f) == (b.z > 0.f)) return false;
        float t = a.z / (a.z - b.z);
        float x = a.x + (b.x - a.x) * t;
        return std::fabs(x) < half;
    }
};

TEST_F(NavFixture, APathGoesAroundAWall) {
    AddFloor(scene(), 20.f);
    AddBox(scene(), "Wall", {0, 1, 0}, {12, 2, 0.5f});
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(glm::distance(path.corners.front(), Vec3(0, 0, 5)), 0.f, 0.3f);
    EXPECT_NEAR(glm::distance(path.corners.back(), Vec3(0, 0, -5)), 0.f, 0.3f);
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i], 6.f)) << "segment " << i;
    EXPECT_GT(Length(path.corners), 2.f * std::sqrt(36.f + 25.f) - 0.5f);
}

TEST_F(NavFixture, AnUnreachablePointGivesAPartialPathThatEndsAsCloseAsItCan) {
    AddFloor(scene(), 20.f);
    AddFloor(scene(), 6.f, {30, 0, 0})->GetSceneObject().SetName("Island");
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 0}, {30, 0, 0}, 1, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_GT(path.corners.back().x, 9.f) << "ends at the near edge of the floor";
    EXPECT_LT(path.corners.back().x, 10.f);
}

TEST_F(NavFixture, PointsOffTheMeshSnapWithinTheSearchBoxOrFail) {
    AddFloor(scene(), 20.f);
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath path;
    // Just past the edge: snapped onto the mesh.
    ASSERT_TRUE(nav().CalculatePath({0, 0, 0}, {10.8f, 0.5f, 0}, 1, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_LT(path.corners.back().x, 10.f);
    struct Case {
        Vec3 from, to;
        int mask;
    } cases[] = {
        {{0, 0, 0}, {50, 0, 50}, 1},  // far off the mesh
        {{50, 0, 50}, {0, 0, 0}, 1},  // start off the mesh
        {{0, 0, 0}, {1, 0, 1}, 2},    // an area the floor is not in
        {{0, 0, 0}, {0, 20, 0}, 1},   // straight above, out of reach
        {{0, 0, 0}, {NAN, 0, 0}, 1},  // no number at all
    };
    for (auto& c : cases) {
        NavPath p;
        EXPECT_FALSE(nav().CalculatePath(c.from, c.to, c.mask, p))
            << c.to.x << "," << c.to.z << " mask " << c.mask;
        EXPECT_EQ(p.status, NavPathStatus::Invalid);
        EXPECT_TRUE(p.corners.empty());
    }
}

TEST_F(NavFixture, OutOfRangeSettingsAndHugeScenesStillBuildOrFailCleanly) {
    AddFloor(scene(), 20.f);
    struct Case {
        float radius, height, climb, slope, cell, cell_h;
        int tile;
        bool walkable_left;  // the agent still fits on the 20 m floor
    } cases[] = {
        {0.5f, 2.f, 0.4f, 45.f, 0.25f, 0.2f, 1000, true},  // tile larger than a layer can hold
        {30.f, 2.f, 0.4f, 45.f, 0.25f, 0.2f, 64, false},   // a border wider than any tile
        {0.5f, 0.f, -1.f, 120.f, 0.f, 0.f, 0, true},       // zeros and negatives
    };
    for (auto& c : cases) {
        NavMeshBuildSettings s;
        s.agent_radius = c.radius;
        s.agent_height = c.height;
        s.agent_climb = c.climb;
        s.agent_slope = c.slope;
        s.cell_size = c.cell;
        s.cell_height = c.cell_h;
        s.tile_size = c.tile;
        nav().Build(s);
        NavPath p;
        EXPECT_EQ(nav().CalculatePath({0, 0, 0}, {1, 0, 1}, 1, p), c.walkable_left) << "radius " << c.radius;
    }
    NavMeshBuildSettings normal;
    ASSERT_TRUE(nav().Build(normal));
    NavPath p;
    EXPECT_TRUE(nav().CalculatePath({0, 0, 0}, {3, 0, 3}, 1, p));

    // 8 km across at 5 cm cells would need more tiles than references can name.
    TestWorld big;
    AddFloor(big.GetScene(), 8000.f);
    NavMeshBuildSettings fine;
    fine.cell_size = 0.05f;
    fine.tile_size = 16;
    LogCapture log;
    EXPECT_FALSE(big.GetScene().GetSystem<NavMesh>().Build(fine));
    EXPECT_TRUE(log.Contains("too many; raise cell_size"));
}

TEST_F(NavFixture, NoMeshMeansEveryPathFails) {
    NavPath path;
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {1, 0, 1}, 1, path));
    AddBox(scene(), "NotWalkable", {0, -0.5f, 0}, {10, 1, 10});
    EXPECT_FALSE(nav().Build(NavMeshBuildSettings{}));
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {1, 0, 1}, 1, path));
}

TEST_F(NavFixture, ObstaclesCarveOnlyUntilTheyAreRemoved) {
    AddFloor(scene(), 20.f);
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath straight;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, straight));
    EXPECT_EQ(straight.corners.size(), 2u);

    NavMesh::ObstacleId wall = nav().AddBoxObstacle({{-4, -1, -0.5f}, {4, 2, 0.5f}});
    NavMesh::ObstacleId post = nav().AddCylinderObstacle({6, 0, 0}, 1.f, 2.f);
    ASSERT_NE(wall, 0u);
    ASSERT_NE(post, 0u);
    world.Frames(1);  // obstacle changes land at the end of the frame
    NavPath around;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, around));
    EXPECT_EQ(around.status, NavPathStatus::Complete);
    EXPECT_GE(around.corners.size(), 3u);
    for (size_t i = 1; i < around.corners.size(); ++i)
        EXPECT_FALSE(CrossesWall(around.corners[i - 1], around.corners[i], 4.f));

    EXPECT_TRUE(nav().RemoveObstacle(wall));
    EXPECT_FALSE(nav().RemoveObstacle(wall)) << "already gone";
    EXPECT_TRUE(nav().Update());
    NavPath again;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, again));
    EXPECT_EQ(again.corners.size(), 2u);
}

TEST_F(NavFixture, ADrawnMeshMarkedAsASourceIsFloorWithoutAnyCollider) {
    SceneObject* ground = scene().CreateObject("Ground");
    ground->GetTransform().SetLocalScale({20, 1, 20});
    ground->AddComponent<MeshFilter>()->primitive = PrimitiveType::Plane;
    ground->AddComponent<NavMeshSource>();
    AddBox(scene(), "Wall", {0, 1, 0}, {12, 2, 0.5f});
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GE(path.corners.size(), 3u) << "the collider still blocks";
}

TEST_F(NavFixture, SceneContentBuildsTheMeshAtSceneStart) {
    TempDir content;
    content.Write("Scenes/Field.json", R"({"$type": "Scene", "objects": [
        {"name": "Nav", "components": [{"$type": "NavMeshSettings", "build": {"agent_radius": 0.4, "tile_size": 32}}]},
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"$type": "BoxCollider", "size": [16, 1, 16], "walkable": true}]},
        {"name": "Rock", "position": [0, 1, 0], "components": [{"$type": "SphereCollider", "radius": 1}]}]})");
    TestWorld w(content.Path());
    ASSERT_TRUE(w.LoadContent());
    ASSERT_TRUE(w.GetEngine().LoadScene("Field"));
    w.Frames(1);
    NavMesh* nm = w.GetScene().FindSystem<NavMesh>();
    ASSERT_TRUE(nm && nm->IsBuilt());
    EXPECT_FLOAT_EQ(nm->Settings().agent_radius, 0.4f);
    Vec3 snapped;
    ASSERT_TRUE(nm->SamplePosition({0, 0, 0}, 1, snapped));
    EXPECT_GT(glm::length(Math::Flat(snapped)), 1.2f) << "the rock and the agent radius keep its centre free";
}

}  // namespace
}  // namespace Tarnwick
