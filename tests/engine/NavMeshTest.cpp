/*
 * Exercises the navigation mesh from scene geometry to finished path: building, snapping, carving
 * at run time, loading from scene content and the cache on disk. A typical test puts a floor and
 * some blocking shapes into a scene, calls Build and then asks for a path from z = 5 to z = -5.
 * Two corners mean the way is straight and open, three or more mean it bends round something.
 * Changes made after a build reach the mesh when a frame ends or Update is called, so the tests
 * step the world before they query again. Cases that would disturb one another get a TestWorld of
 * their own.
 */
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <filesystem>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshFilter.h"
#include "support/PhysicsScene.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// googletest constructs a new fixture for each test, so the world here starts without a floor or a
// mesh. The helpers turn a path into simple facts: its length, whether it is straight, and whether
// it cuts through a wall lying along z = 0.
struct NavFixture : ::testing::Test {
    TestWorld world;
    Scene& scene() { return world.GetScene(); }
    NavMesh& nav() { return scene().GetSystem<NavMesh>(); }

    static float Length(const std::vector<Vec3>& pts) {
        float len = 0.f;
        // Starting at 1 keeps an empty list or a single point at length zero without reading
        // before the first element.
        for (size_t i = 1; i < pts.size(); ++i) len += glm::distance(pts[i - 1], pts[i]);
        return len;
    }
    // True when the path from z = 5 to z = -5 goes straight through x = 0.
    bool Straight() {
        NavPath p;
        // False covers a failed query, a partial path and a detour alike; tests that need to tell
        // these apart look at the NavPath themselves.
        return nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, p) && p.status == NavPathStatus::Complete &&
               p.corners.size() == 2u;
    }
    // Distance from a point to the nearest point of the mesh (large when nothing is near).
    float Clearance(const Vec3& p) {
        Vec3 snapped;
        // A failed search returns a huge distance, so checks for free space around a solid pass
        // and checks that a point lies on the mesh fail.
        if (!nav().SamplePosition(p, 1, snapped)) return 1e9f;
        return glm::length(Math::Flat(snapped - p));
    }
    // True when the segment a-b crosses the line z = 0 between x = -half and half.
    static bool CrossesWall(const Vec3& a, const Vec3& b, float half) {
        // Ends on the same side cannot cross. Past this line the two z values differ, so the
        // division below cannot be by zero. An end at exactly z = 0 counts with the negative side.
        if ((a.z > 0.f) == (b.z > 0.f)) return false;
        // t is the fraction of the segment at which z reaches 0. From (0, 0, 5) to (8, 0, -5) it
        // is 5 / 10 = 0.5, so x is 4 there, which is inside a wall of half width 6.
        float t = a.z / (a.z - b.z);
        float x = a.x + (b.x - a.x) * t;
        return std::fabs(x) < half;
    }
};

TEST_F(NavFixture, APathGoesAroundAWall) {
    AddFloor(scene(), 20.f);
    // The wall is 12 long and centred, so it spans x = -6 to 6 on a floor that reaches from -10 to
    // 10, leaving a way round at both ends.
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
    // The shortest line touching the wall's end at (6, 0, 0) is twice sqrt(36 + 25), about 15.62.
    // Corners are snapped to the mesh, so half a metre is allowed, and anything below about 15.12
    // must have cut through.
    EXPECT_GT(Length(path.corners), 2.f * std::sqrt(36.f + 25.f) - 0.5f);
}

// Boxes are filled solid: a box tall enough to stand in has no floor inside it, wherever it
// is turned.
TEST_F(NavFixture, TallBoxesAreSolidWithNoFloorInside) {
    struct Case {
        Vec3 size;
        float turn_degrees;
    } cases[] = {{{6, 4, 6}, 0.f}, {{7, 6, 6}, 30.f}, {{6, 3, 8}, 45.f}, {{9, 2.5f, 6}, 90.f}};
    for (const Case& c : cases) {
        // A world per case keeps the previous box from standing in the next mesh.
        TestWorld w;
        AddFloor(w.GetScene(), 30.f);
        BoxCollider* box = AddBox(w.GetScene(), "House", {0, c.size.y * 0.5f, 0}, c.size);
        box->GetTransform().SetRotation(Math::Euler({0, c.turn_degrees, 0}));
        box->Refresh();
        NavMeshBuildSettings s;
        // The boxes are at least 6 wide, so a search that reaches 1 sideways from the centre stays
        // within them, while the height of 4 still takes in floor well above or below the sampled
        // point.
        s.query_extents = {1.f, 4.f, 1.f};
        NavMesh& nm = w.GetScene().GetSystem<NavMesh>();
        ASSERT_TRUE(nm.Build(s));
        // Detour gives the nearest point of any polygon near the query box: none may lie
        // under the box.
        const Quat turn = Math::Euler({0, c.turn_degrees, 0});
        Vec3 found;
        // Floor level, just above it and the middle of the box: a false floor could appear at the
        // bottom or somewhere in the hollow.
        for (float y : {0.f, 0.5f, c.size.y * 0.5f}) {
            // Finding nothing is a good outcome here; a point that is found must lie outside the
            // box.
            if (!nm.SamplePosition({0, y, 0}, 1, found)) continue;
            // Undoing the turn puts the point into the box's own axes, where being outside along
            // one axis is enough. No shift is needed because the box is centred on x = 0 and z =
            // 0.
            Vec3 local = glm::inverse(turn) * found;
            EXPECT_TRUE(std::fabs(local.x) > c.size.x * 0.5f || std::fabs(local.z) > c.size.z * 0.5f)
                << "floor inside the box at " << found.x << "," << found.y << "," << found.z << ", turned "
                << c.turn_degrees;
        }
        // Just outside its longest side the floor is there.
        float reach = std::max(c.size.x, c.size.z) * 0.5f + 2.f;
        EXPECT_TRUE(nm.SamplePosition({reach + 3.f, 0, reach + 3.f}, 1, found)) << c.turn_degrees;
    }
}

// A turned wall blocks a path as it does unturned; filling the box solid walks the same way
// round it as rasterising its faces would.
TEST_F(NavFixture, TurnedWallsBlockPathsAsTheirFacesWould) {
    for (float turn : {0.f, 30.f, 60.f, 90.f, 135.f}) {
        TestWorld w;
        AddFloor(w.GetScene(), 30.f);
        BoxCollider* wall = AddBox(w.GetScene(), "Wall", {0, 1, 0}, {12, 2, 0.5f});
        Quat rot = Math::Euler({0, turn, 0});
        wall->GetTransform().SetRotation(rot);
        wall->Refresh();
        NavMesh& nm = w.GetScene().GetSystem<NavMesh>();
        NavMeshBuildSettings s;
        // The geometry holds the triangles as well as the list of boxes recognised among them.
        // Clearing the list leaves the triangles, so the second pass has to rasterise the faces.
        // The assertion on two boxes matters: without recognised boxes both passes would take the
        // same route and compare nothing.
        NavGeometry faces_only = NavMesh::CollectGeometry(w.GetScene(), s);
        ASSERT_EQ(faces_only.boxes.size(), 2u) << "the floor and the wall are upright boxes";
        faces_only.boxes.clear();
        // The end points turn with the wall, so for each angle they face the middle of its two
        // long sides.
        const Vec3 from = rot * Vec3(0, 0, 5), to = rot * Vec3(0, 0, -5);
        float lengths[2] = {};
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(pass == 0 ? nm.Build(s) : nm.Build(s, faces_only)) << turn;
            NavPath path;
            ASSERT_TRUE(nm.CalculatePath(from, to, 1, path)) << turn;
            EXPECT_EQ(path.status, NavPathStatus::Complete) << turn;
            ASSERT_GE(path.corners.size(), 3u) << turn;
            for (size_t i = 1; i < path.corners.size(); ++i) {
                // Corners go back into the wall's own axes, because CrossesWall knows only a wall
                // along z = 0.
                Vec3 a = glm::inverse(rot) * path.corners[i - 1], b = glm::inverse(rot) * path.corners[i];
                EXPECT_FALSE(CrossesWall(a, b, 6.f)) << "turned " << turn << ", segment " << i << ", pass " << pass;
            }
            lengths[pass] = Length(path.corners);
        }
        // The two ways of filling may differ by a cell at the edges, so the lengths need to agree
        // only to two cells.
        EXPECT_NEAR(lengths[0], lengths[1], 2.f * s.cell_size) << turn;
    }
}

// Open ground is rasterised once and copied to the other tiles that look the same; a copied
// tile is the tile its own rasterisation gives.
TEST_F(NavFixture, CopiedOpenGroundTilesMatchTheirOwnRasterisation) {
    // The floor must be large enough for inner tiles that look the same, since those at the border
    // contain the floor's edge.
    AddFloor(scene(), 120.f);
    NavMeshBuildSettings s;
    ASSERT_TRUE(nav().Build(s));
    const float tile_metres = s.tile_size * s.cell_size;
    ASSERT_GE(120.f / tile_metres, 4.f) << "an inner tile whose neighbours are inner tiles too";
    // Flattens a tile's bounds, vertices and polygon indices into one list, so that a single
    // comparison covers them. The indices are 16-bit and fit a float exactly. A missing tile gives
    // an empty list, which is why the first snapshot is checked for being non-empty before it
    // serves as the reference.
    auto snapshot = [&](int tx, int ty) {
        const dtMeshTile* t = nav().DetourMesh()->getTileAt(tx, ty, 0);
        std::vector<float> words;
        if (!t || !t->header) return words;
        words.insert(words.end(), t->header->bmin, t->header->bmin + 3);
        words.insert(words.end(), t->header->bmax, t->header->bmax + 3);
        words.insert(words.end(), t->verts, t->verts + 3 * t->header->vertCount);
        for (int i = 0; i < t->header->polyCount; ++i)
            for (int k = 0; k < t->polys[i].vertCount; ++k) words.push_back(t->polys[i].verts[k]);
        return words;
    };
    const std::vector<float> copied = snapshot(2, 2);
    ASSERT_FALSE(copied.empty());
    // Bounds and vertices are world positions, so two tiles of the same shape still differ; equal
    // snapshots would mean that a copy was not moved to its place.
    EXPECT_NE(copied, snapshot(1, 1)) << "each tile at its own place";
    // A tilted crate in the middle of tile (2, 2) has it rasterised on its own; once the crate
    // is gone the tile is rasterised again, alone, from the open ground.
    const Vec3 middle(-60.f + 2.5f * tile_metres, 0.5f, -60.f + 2.5f * tile_metres);
    BoxCollider* crate = AddBox(scene(), "Crate", middle, {1, 1, 1});
    // Tilting about x and z keeps the crate from being an upright box.
    crate->GetTransform().SetRotation(Math::Euler({30, 0, 20}));
    crate->Refresh();
    world.Frames(2);
    EXPECT_NE(snapshot(2, 2), copied);
    scene().Destroy(&crate->GetSceneObject());
    world.Frames(2);
    // Exact equality is intended: the copied tile and the one rasterised alone must agree to the
    // last bit, or a seam could depend on which way a tile was made.
    EXPECT_EQ(snapshot(2, 2), copied);
}

// Geometry handed to a build may say anything about its boxes: a box whose triangles are not
// what it says is left to its triangles.
TEST_F(NavFixture, BoxesThatDoNotMatchTheirTrianglesAreLeftToThem) {
    AddFloor(scene(), 20.f);
    NavMeshBuildSettings s;
    const NavGeometry good = NavMesh::CollectGeometry(scene(), s);
    ASSERT_EQ(good.boxes.size(), 1u);
    // Each entry spoils one property of a correct box. The index cases probe both ends of the
    // triangle list, and 1 << 30 is large enough that multiplying it by 3 exceeds the int range.
    struct Case {
        const char* what;
        void (*spoil)(NavGeometry&);
    } cases[] = {
        {"elsewhere", [](NavGeometry& g) { g.boxes[0].center.x += 50.f; }},
        {"larger", [](NavGeometry& g) { g.boxes[0].half_extents *= 3.f; }},
        {"smaller", [](NavGeometry& g) { g.boxes[0].half_extents *= 0.2f; }},
        {"turned", [](NavGeometry& g) { g.boxes[0].y_radians = 0.6f; }},
        {"not a number", [](NavGeometry& g) { g.boxes[0].half_extents.y = NAN; }},
        {"before the first triangle", [](NavGeometry& g) { g.boxes[0].first_triangle = -1; }},
        {"past the last triangle", [](NavGeometry& g) { g.boxes[0].first_triangle = 1; }},
        {"far past it", [](NavGeometry& g) { g.boxes[0].first_triangle = 1 << 30; }},
        {"given twice", [](NavGeometry& g) { g.boxes.push_back(g.boxes[0]); }},
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so one case's damage does not carry over to the next.
        NavGeometry g = good;
        c.spoil(g);
        ASSERT_TRUE(nav().Build(s, g)) << c.what;
        NavPath p;
        // A straight diagonal across the open floor shows that the triangles still supplied the
        // whole floor, whatever the box said.
        ASSERT_TRUE(nav().CalculatePath({-8, 0, -8}, {8, 0, 8}, 1, p)) << c.what;
        EXPECT_EQ(p.status, NavPathStatus::Complete) << c.what;
        EXPECT_EQ(p.corners.size(), 2u) << c.what;
        Vec3 off;
        // The floor is 20 wide, so the box moved by 50 claims x from 40 to 60. Ground found near x
        // = 40 could come only from believing that claim.
        EXPECT_FALSE(nav().SamplePosition({40, 0, 0}, 1, off)) << c.what << ": no floor where the box claimed";
    }
}

TEST_F(NavFixture, AnUnreachablePointGivesAPartialPathThatEndsAsCloseAsItCan) {
    AddFloor(scene(), 20.f);
    // The floor ends at x = 10 and the island starts at 27, a gap no path can bridge.
    AddFloor(scene(), 6.f, {30, 0, 0})->GetSceneObject().SetName("Island");
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath path;
    // A partial path still returns true, so callers that need to arrive must look at the status
    // too.
    ASSERT_TRUE(nav().CalculatePath({0, 0, 0}, {30, 0, 0}, 1, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    // The mesh stops short of the floor's edge at 10 by about the agent's radius, so the last
    // corner belongs between 9 and 10.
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
    // The last corner is the snapped point, not the requested x = 10.8, so it lies inside the
    // floor's edge.
    EXPECT_LT(path.corners.back().x, 10.f);
    struct Case {
        Vec3 from, to;
        // The mask selects the areas a query may use. The floor answers to 1, so 2 finds nothing
        // even though both points lie on the mesh.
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
        // A refused query reports Invalid and leaves no corners to follow.
        EXPECT_EQ(p.status, NavPathStatus::Invalid);
        EXPECT_TRUE(p.corners.empty());
    }
}

TEST_F(NavFixture, OutOfRangeSettingsAndHugeScenesStillBuildOrFailCleanly) {
    AddFloor(scene(), 20.f);
    struct Case {
        float radius, height, climb, slope, cell, cell_h;
        int tile;
        // With a radius of 30 on a floor of 20, shrinking the floor from its edges leaves nothing
        // to stand on, so the path must fail. The other odd settings still have to give a usable
        // mesh.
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
        // The result of Build is not checked, since the outcome that counts is whether the path
        // below exists.
        nav().Build(s);
        NavPath p;
        EXPECT_EQ(nav().CalculatePath({0, 0, 0}, {1, 0, 1}, 1, p), c.walkable_left) << "radius " << c.radius;
    }
    NavMeshBuildSettings normal;
    // The same NavMesh must recover from the odd settings above when it is built again with
    // ordinary ones.
    ASSERT_TRUE(nav().Build(normal));
    NavPath p;
    EXPECT_TRUE(nav().CalculatePath({0, 0, 0}, {3, 0, 3}, 1, p));

    // 8 km across at 5 cm cells would need more tiles than references can name.
    TestWorld big;
    AddFloor(big.GetScene(), 8000.f);
    NavMeshBuildSettings fine;
    fine.cell_size = 0.05f;
    // Tiles are 16 * 0.05 = 0.8 m wide, so 8000 m needs 10000 per side, or 100 million in total.
    // Build has to refuse with advice in the log.
    fine.tile_size = 16;
    LogCapture log;
    EXPECT_FALSE(big.GetScene().GetSystem<NavMesh>().Build(fine));
    EXPECT_TRUE(log.Contains("too many; raise cell_size"));
}

// Covers two states without a mesh: before a build, and after a build that found geometry but
// nothing walkable. The second must report failure from Build as well.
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

    // The box is given by its lowest and highest corners, so it blocks x from -4 to 4 across the
    // path. An id of 0 would mean that the obstacle was refused.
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
    // An id works once; removing it again is reported as false and does not touch other obstacles.
    EXPECT_FALSE(nav().RemoveObstacle(wall)) << "already gone";
    // Update applies the removal at once, without waiting for a frame to end.
    EXPECT_TRUE(nav().Update());
    NavPath again;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, again));
    // The path is straight again although the post still stands, since at x = 6 with radius 1 it
    // is well away from x = 0.
    EXPECT_EQ(again.corners.size(), 2u);
}

TEST_F(NavFixture, ADrawnMeshMarkedAsASourceIsFloorWithoutAnyCollider) {
    SceneObject* ground = scene().CreateObject("Ground");
    ground->GetTransform().SetLocalScale({20, 1, 20});
    ground->AddComponent<MeshFilter>()->primitive = PrimitiveType::Plane;
    // The ground has no collider, so this marker is what brings the drawn plane into the build as
    // floor. The wall comes in through its collider as usual, which shows that both sources end up
    // in one mesh.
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
    // The ground box is 1 high and centred at y = -0.5, which puts its top at y = 0, where the
    // rock of radius 1 centred at y = 1 rests on it.
    content.Write("Scenes/Field.json", R"({"$type": "Scene", "objects": [
        {"name": "Nav", "components": [{"$type": "NavMeshSettings", "build": {"agent_radius": 0.4, "tile_size": 32}}]},
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"$type": "BoxCollider", "size": [16, 1, 16], "walkable": true}]},
        {"name": "Rock", "position": [0, 1, 0], "components": [{"$type": "SphereCollider", "radius": 1}]}]})");
    TestWorld w(content.Path());
    ASSERT_TRUE(w.LoadContent());
    ASSERT_TRUE(w.GetEngine().LoadScene("Field"));
    w.Frames(1);
    // FindSystem may return null, so the pointer is tested before IsBuilt is called on it.
    NavMesh* nm = w.GetScene().FindSystem<NavMesh>();
    ASSERT_TRUE(nm && nm->IsBuilt());
    EXPECT_FLOAT_EQ(nm->Settings().agent_radius, 0.4f);
    Vec3 snapped;
    ASSERT_TRUE(nm->SamplePosition({0, 0, 0}, 1, snapped));
    // Radius 1 plus the agent's 0.4 keeps the mesh about 1.4 from the centre; 1.2 leaves room for
    // the cell size.
    EXPECT_GT(glm::length(Math::Flat(snapped)), 1.2f) << "the rock and the agent radius keep its centre free";
}

// Static solid colliders that appear, move, change or go after the build update the mesh at
// the end of the frame; those that were part of the build free their place when they go.
TEST_F(NavFixture, StaticCollidersThatChangeAfterTheBuildUpdateTheMesh) {
    // Pairs a way of making a blocking shape with a way of taking it out of play. at_build decides
    // whether the shape is rasterised with the floor or carved in afterwards, and both have to
    // leave open floor behind when it goes.
    struct Case {
        const char* what;
        bool at_build;                      // present when the mesh is built
        std::function<SceneObject*(Scene&)> make;
        std::function<void(Scene&, SceneObject*)> change;  // after the build; the wall is gone
    };
    auto wall = [](Scene& s) { return &AddBox(s, "Wall", {0, 1, 0}, {8, 2, 0.5f})->GetSceneObject(); };
    auto destroy = [](Scene& s, SceneObject* o) { s.Destroy(o); };
    auto disable = [](Scene&, SceneObject* o) { o->SetActive(false); };
    // z = 30 is beyond the floor, which ends at 10, so the wall blocks nothing there.
    auto move_away = [](Scene&, SceneObject* o) { o->GetTransform().SetPosition({0, 1, 30}); };
    auto make_trigger = [](Scene&, SceneObject* o) { o->GetComponent<Collider>()->SetTrigger(true); };
    Case cases[] = {
        {"built-in wall destroyed", true, wall, destroy},
        {"built-in wall switched off", true, wall, disable},
        {"built-in wall moved away", true, wall, move_away},
        {"built-in wall made a trigger", true, wall, make_trigger},
        {"added wall destroyed", false, wall, destroy},
        {"added turned wall moved away", false,
         [](Scene& s) {
             // The box is long in z, and the quarter turn lays it along x, so it blocks the same
             // path as the other walls. If the turn were ignored, it would stand lengthwise to the
             // path.
             SceneObject* o = &AddBox(s, "Wall", {0, 1, 0}, {0.5f, 2, 8})->GetSceneObject();
             o->GetTransform().SetRotation(Math::Euler({0, 90, 0}));
             return o;
         },
         move_away},
        {"added tilted wall destroyed", false,
         [](Scene& s) {
             SceneObject* o = &AddBox(s, "Wall", {0, 1, 0}, {8, 2.5f, 0.5f})->GetSceneObject();
             // A wall leaning by 10 degrees is no longer an upright box, so it covers a different
             // kind of shape from the turned wall above.
             o->GetTransform().SetRotation(Math::Euler({10, 0, 0}));
             return o;
         },
         destroy},
        {"added mesh wall destroyed", false,
         [](Scene& s) {
             SceneObject* o = s.CreateObject("Wall");
             o->GetTransform().SetPosition({0, 0, 0});
             auto* m = o->AddComponent<MeshCollider>();
             // Eight corners, four at z = -0.25 and four at z = 0.25, make a closed box 8 long;
             // the 36 indices below give two triangles for each of its six faces.
             m->vertices = {{-4, -1, -0.25f}, {4, -1, -0.25f}, {4, 2, -0.25f}, {-4, 2, -0.25f},
                            {-4, -1, 0.25f},  {4, -1, 0.25f},  {4, 2, 0.25f},  {-4, 2, 0.25f}};
             m->triangles = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                             3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
             m->Refresh();
             return o;
         },
         destroy},
        {"added post destroyed", false,
         [](Scene& s) {
             SceneObject* o = s.CreateObject("Post");
             o->GetTransform().SetPosition({0, 1, 0});
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 3.f;
             c->height = 6.f;
             // Refresh comes after the sizes are set, so that the collider is brought up to date
             // with them.
             c->Refresh();
             return o;
         },
         destroy},
    };
    for (const Case& c : cases) {
        TestWorld w;
        Scene& s = w.GetScene();
        NavMesh& nm = s.GetSystem<NavMesh>();
        AddFloor(s, 20.f);
        // A null object marks a shape that is to be added later; the branch below then makes it
        // and runs a frame so that it gets carved.
        SceneObject* o = c.at_build ? c.make(s) : nullptr;
        ASSERT_TRUE(nm.Build(NavMeshBuildSettings{})) << c.what;
        if (!o) {
            o = c.make(s);
            w.Frames(1);
        }
        NavPath around;
        ASSERT_TRUE(nm.CalculatePath({0, 0, 5}, {0, 0, -5}, 1, around)) << c.what;
        // Confirms that the shape really blocks before it is changed; otherwise the straight path
        // at the end would prove nothing. The half width of 3.5 fits the post too, whose radius is
        // 3 before it is widened for the agent, while the walls reach 4.
        EXPECT_GE(around.corners.size(), 3u) << c.what << ": the wall is in the mesh";
        for (size_t i = 1; i < around.corners.size(); ++i)
            EXPECT_FALSE(CrossesWall(around.corners[i - 1], around.corners[i], 3.5f)) << c.what;
        c.change(s, o);
        // The mesh is read only after frames have run, since the change itself does not alter it
        // at once.
        w.Frames(2);
        NavPath straight;
        ASSERT_TRUE(nm.CalculatePath({0, 0, 5}, {0, 0, -5}, 1, straight)) << c.what;
        EXPECT_EQ(straight.corners.size(), 2u) << c.what << ": its place is free again";
    }
}

TEST_F(NavFixture, AWallMovedAcrossThePathBlocksItAtItsNewPlace) {
    AddFloor(scene(), 20.f);
    // The wall starts at z = 7, behind the path's start at z = 5, so the way is open until it is
    // moved.
    SceneObject* w = &AddBox(scene(), "Wall", {0, 1, 7}, {8, 2, 0.5f})->GetSceneObject();
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    EXPECT_TRUE(Straight());
    w->GetTransform().SetPosition({0, 1, 0});
    world.Frames(1);
    EXPECT_FALSE(Straight());
    // A clearance near zero means that the sampled point lies on the mesh itself, so the old place
    // has been filled in and not just made reachable around.
    EXPECT_LT(Clearance({0, 0, 7}), 0.01f) << "the old place is free";
}

TEST_F(NavFixture, CarvesMadeAfterTheBuildAreWidenedByTheAgentRadiusLikeBuiltOnes) {
    // The same rock and post, once in the build and once added later: the mesh keeps the same
    // distance from them.
    auto place = [](Scene& s, float x) {
        AddBox(s, "Rock", {x, 1, 0}, {2, 2, 2});
        AddSphere(s, "Boulder", {x, 0.5f, 6}, 1.f);
    };
    NavMeshBuildSettings settings;
    settings.agent_radius = 0.8f;
    settings.cell_size = 0.25f;  // fine enough that rasterising and carving agree to 0.3 m
    TestWorld built, added;
    for (TestWorld* w : {&built, &added}) AddFloor(w->GetScene(), 20.f);
    place(built.GetScene(), 0);
    ASSERT_TRUE(built.GetScene().GetSystem<NavMesh>().Build(settings));
    ASSERT_TRUE(added.GetScene().GetSystem<NavMesh>().Build(settings));
    // Placed after the build, so these shapes are carved by the frame below and not rasterised
    // with the floor.
    place(added.GetScene(), 0);
    added.Frames(1);
    NavMesh::ObstacleId by_call = added.GetScene().GetSystem<NavMesh>().AddBoxObstacle({{-1, 0, -7}, {1, 2, -5}});
    ASSERT_NE(by_call, 0u);
    // The obstacle added by a call is applied here without another frame.
    added.GetScene().GetSystem<NavMesh>().Update();
    auto clearance = [](TestWorld& w, Vec3 p) {
        Vec3 snapped;
        if (!w.GetScene().GetSystem<NavMesh>().SamplePosition(p, 1, snapped)) return 1e9f;
        return glm::length(Math::Flat(snapped - p));
    };
    // Just outside the solid shape, inside the agent's radius.
    for (Vec3 p : {Vec3(1.3f, 0, 0), Vec3(0, 0, 1.3f), Vec3(1.4f, 0, 6), Vec3(0, 0, 7.3f)}) {
        float b = clearance(built, p), a = clearance(added, p);
        EXPECT_GT(b, 0.3f) << p.x << "," << p.z;
        EXPECT_NEAR(a, b, 0.3f) << p.x << "," << p.z;
    }
    // The obstacle's face is also at x = 1, so the same 0.5 is expected and 0.3 is the lower
    // limit.
    EXPECT_GT(clearance(added, {1.3f, 0, -6}), 0.3f) << "an obstacle added by a call is widened too";
}

TEST_F(NavFixture, ObjectsThatMustNotCarveTakeNoPartAndGhostsCarveOnceSolid) {
    AddFloor(scene(), 20.f);
    BoxCollider* plant = AddBox(scene(), "Plant", {0, 1, 0}, {8, 2, 0.5f});
    // Set before Build, so the plant is left out of the rasterised geometry as well as of later
    // carving.
    plant->GetSceneObject().AddComponent<NavMeshObstacle>()->carve = false;
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    EXPECT_TRUE(Straight()) << "not in the build";

    BoxCollider* ghost = AddBox(scene(), "Ghost", {0, 1, 1}, {8, 2, 0.5f});
    ghost->SetTrigger(true);
    SceneObject* spot = scene().CreateObject("DigSpot");
    spot->AddComponent<NavMeshObstacle>()->carve = false;
    // The last argument makes the mound a child of DigSpot; it has no NavMeshObstacle of its own
    // and follows the setting of its parent.
    AddBox(scene(), "Mound", {0, 1, -1}, {8, 2, 0.5f}, 0, false, spot);
    world.Frames(1);
    EXPECT_TRUE(Straight()) << "a trigger and a child of a non-carving object do not carve";

    // Turning the trigger off makes the ghost solid without moving it, so the mesh must react to
    // this change as it does to a new collider.
    ghost->SetTrigger(false);  // the construction is finished
    world.Frames(1);
    EXPECT_FALSE(Straight());
    scene().Destroy(&ghost->GetSceneObject());
    world.Frames(2);
    // A straight path again also shows that the plant and the mound have still not carved, since
    // both lie across it.
    EXPECT_TRUE(Straight());

    plant->GetSceneObject().GetComponent<NavMeshObstacle>()->SetCarve(true);
    world.Frames(1);
    EXPECT_FALSE(Straight()) << "carving switched on at run time";
}

TEST_F(NavFixture, AShakeDoesNotRebuildButTheEndOfItLeavesTheCarveInPlace) {
    AddFloor(scene(), 20.f);
    SceneObject* rock = &AddBox(scene(), "Rock", {0, 1, 0}, {8, 2, 0.5f})->GetSceneObject();
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    for (int i = 0; i < 6; ++i) {
        // x jumps between -0.05 and 0.05 while the wall keeps covering the path. Checking after
        // each frame catches a moment in which the old carve has been lifted and the new one is
        // not yet in place.
        rock->GetTransform().SetPosition({0.05f * (i % 2 ? 1 : -1), 1, 0.05f});
        world.Frames(1);
        EXPECT_FALSE(Straight()) << "frame " << i;
    }
}

// Huge numbers in content must not overflow the tile arithmetic: the build fails with an
// error that names the scene.
TEST_F(NavFixture, HugeGeometryFailsTheBuildWithAnErrorNamingTheScene) {
    // The values are far beyond what an int can count: even 3e9, the smallest, is above 2147483647
    // before it is divided into cells. The list varies the shape and the axis, because extents are
    // worked out differently for each collider.
    struct Case {
        const char* collider;
    } cases[] = {
        {R"({"$type": "CapsuleCollider", "radius": 0.5, "height": 1e30})"},
        {R"({"$type": "CapsuleCollider", "radius": 0.5, "height": 1e30, "direction": "X"})"},
        {R"({"$type": "BoxCollider", "size": [1e30, 1, 1e30]})"},
        {R"({"$type": "BoxCollider", "size": [3e9, 1, 1], "walkable": true})"},
        {R"({"$type": "SphereCollider", "radius": 1e25})"},
    };
    for (const Case& c : cases) {
        TempDir content;
        // The scene text is cut in two, and the case's collider goes in as the one component of
        // Tree. The ground alone would give a valid mesh, so a failure has to come from that
        // collider.
        content.Write("Scenes/Huge.json", std::string(R"({"$type": "Scene", "objects": [
            {"name": "Nav", "components": [{"$type": "NavMeshSettings"}]},
            {"name": "Ground", "position": [0, -0.5, 0],
             "components": [{"$type": "BoxCollider", "size": [16, 1, 16], "walkable": true}]},
            {"name": "Tree", "components": [)") + c.collider + "]}]}");
        TestWorld w(content.Path());
        ASSERT_TRUE(w.LoadContent());
        // Capturing starts before the scene is loaded, so that an error logged while loading or in
        // the first frame is kept.
        LogCapture log;
        // The scene itself must still load; just its navigation mesh is missing.
        ASSERT_TRUE(w.GetEngine().LoadScene("Huge")) << c.collider;
        w.Frames(1);
        NavMesh* nm = w.GetScene().FindSystem<NavMesh>();
        ASSERT_NE(nm, nullptr);
        EXPECT_FALSE(nm->IsBuilt()) << c.collider;
        EXPECT_TRUE(log.Contains("navigation mesh of scene 'Huge'")) << c.collider;
    }
}

TEST_F(NavFixture, ASecondBuildOfTheSameSceneLoadsTheCacheAndAnythingElseBuilds) {
    TempDir cache;
    // Builds the same scene in a new world each time, with wall_x as the one thing that can vary,
    // and points it at the shared folder before Build is called. The returned pointer belongs to
    // the world passed in and is valid as long as that world lives.
    auto make = [&](TestWorld& w, float wall_x) {
        AddFloor(w.GetScene(), 40.f);
        AddBox(w.GetScene(), "Wall", {wall_x, 1, 0}, {12, 2, 0.5f});
        w.GetScene().GetSystem<NavMesh>().SetCacheFolder(cache.Path());
        return &w.GetScene().GetSystem<NavMesh>();
    };
    auto path = [](NavMesh& nm) {
        // The result of the query is ignored: a failed one leaves no corners, and the size checks
        // or comparisons that follow would then fail.
        NavPath p;
        nm.CalculatePath({0, 0, 5}, {0, 0, -5}, 1, p);
        return p.corners;
    };
    TestWorld first;
    NavMesh* a = make(first, 0);
    ASSERT_TRUE(a->Build(NavMeshBuildSettings{}));
    EXPECT_FALSE(a->LoadedFromCache());
    std::vector<Vec3> built = path(*a);
    ASSERT_GE(built.size(), 3u);

    TestWorld second;
    NavMesh* b = make(second, 0);
    ASSERT_TRUE(b->Build(NavMeshBuildSettings{}));
    EXPECT_TRUE(b->LoadedFromCache());
    // Corners must match exactly, because a loaded mesh is meant to be the built one and not an
    // approximation of it.
    EXPECT_EQ(path(*b), built);
    // A loaded mesh still follows its colliders.
    second.GetScene().Destroy(second.GetScene().FindObject("Wall"));
    // The wall came in with the cached mesh, yet removing its collider must open its place just as
    // it would after a real build.
    second.Frames(2);
    EXPECT_EQ(path(*b).size(), 2u);

    NavMeshBuildSettings other;
    other.agent_radius = 0.3f;
    TestWorld third;
    NavMesh* c = make(third, 0);
    ASSERT_TRUE(c->Build(other));
    EXPECT_FALSE(c->LoadedFromCache()) << "other settings";
    // Moving the wall by 3 changes the geometry, so the entry written by the first world must not
    // be used. The second Build on this world then finds the entry that its own miss wrote.
    TestWorld fourth;
    NavMesh* d = make(fourth, 3);
    ASSERT_TRUE(d->Build(NavMeshBuildSettings{}));
    EXPECT_FALSE(d->LoadedFromCache()) << "other geometry";
    ASSERT_TRUE(d->Build(NavMeshBuildSettings{}));
    EXPECT_TRUE(d->LoadedFromCache());
}

TEST_F(NavFixture, ADamagedCacheFileIsRefusedAndTheMeshBuilt) {
    TempDir cache;
    AddFloor(scene(), 40.f);
    AddBox(scene(), "Wall", {0, 1, 0}, {12, 2, 0.5f});
    nav().SetCacheFolder(cache.Path());
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    NavPath reference;
    ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, reference));
    std::filesystem::path file;
    // One build into an empty folder leaves one cache file, so the last entry seen is the one to
    // damage.
    for (auto& e : std::filesystem::directory_iterator(cache.Path())) file = e.path();
    ASSERT_FALSE(file.empty());
    std::string good;
    ASSERT_TRUE(Platform::ReadFile(file, good));
    // These cases have a wrong length: nothing at all, eight characters, the first half, and the
    // complete file with one byte too many.
    std::vector<std::string> damaged = {"", "TWNAVCA1", good.substr(0, good.size() / 2), good + "x"};
    for (size_t at : {size_t{40}, size_t{60}, good.size() / 3, good.size() / 2, good.size() - 8}) {
        std::string d = good;
        // XOR with a non-zero value is certain to change the byte, so none of these copies equals
        // the good file.
        d[at] = static_cast<char>(d[at] ^ 0x5a);
        damaged.push_back(d);
    }
    // A vertex moved inside a tile keeps the tile well formed; only the checksum tells.
    {
        std::string d = good;
        size_t vertex = d.size() * 3 / 4;
        // Rounds down to a multiple of 4 so that the change covers one whole 4-byte value: a file
        // of 1000 bytes gives 750, which becomes 748. memcpy is used because the string's bytes
        // cannot be read through a float pointer without breaking C++ aliasing rules.
        vertex -= vertex % 4;
        float v;
        std::memcpy(&v, d.data() + vertex, 4);
        v += 3.f;
        std::memcpy(d.data() + vertex, &v, 4);
        damaged.push_back(d);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        // The file is written anew for each case, because the build before it replaced the damaged
        // one with a good cache.
        ASSERT_TRUE(Platform::WriteFileAtomic(file, damaged[i]));
        ASSERT_TRUE(nav().Build(NavMeshBuildSettings{})) << i;
        EXPECT_FALSE(nav().LoadedFromCache()) << "damage " << i << " was trusted";
        NavPath p;
        ASSERT_TRUE(nav().CalculatePath({0, 0, 5}, {0, 0, -5}, 1, p)) << i;
        // Refusing the file is not enough; the mesh built in its place must give the same path as
        // the undamaged one.
        EXPECT_EQ(p.corners, reference.corners) << i;
    }
    // The rebuilt mesh wrote a good cache again.
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    EXPECT_TRUE(nav().LoadedFromCache());
}

// Runs the same queries through Detour directly and expects identical corners, so a shortcut
// inside CalculatePath cannot drift from the library's answer.
TEST_F(NavFixture, APathOnOnePolygonIsTheStraightLineDetourWouldGive) {
    AddFloor(scene(), 20.f);
    AddBox(scene(), "Wall", {0, 1, 0}, {12, 2, 0.5f});
    ASSERT_TRUE(nav().Build(NavMeshBuildSettings{}));
    const dtNavMesh* mesh = nav().DetourMesh();
    ASSERT_NE(mesh, nullptr);
    dtNavMeshQuery q;
    ASSERT_TRUE(dtStatusSucceed(q.init(mesh, 256)));
    dtQueryFilter filter;
    // Must match the mask of 1 passed to CalculatePath below, or the two sides would search
    // different polygons.
    filter.setIncludeFlags(1);
    // A short hop with a height difference, a start equal to the end, a hop near the floor's
    // corner, and a route round the wall, which cannot stay on one polygon.
    struct Case {
        Vec3 from, to;
    } cases[] = {{{1, 0, 5}, {2, 0.3f, 6}}, {{3, 0, 5}, {3, 0, 5}}, {{-8, 0, -8}, {-7.5f, 0, -7}}, {{0, 0, 5}, {0, 0, -5}}};
    for (const Case& c : cases) {
        // The search box has to make both sides snap to the same points; findNearestPoly takes
        // half sizes, so this reaches 2 sideways and 4 up and down.
        float ext[3] = {2, 4, 2}, a[3] = {c.from.x, c.from.y, c.from.z}, b[3] = {c.to.x, c.to.y, c.to.z};
        dtPolyRef s = 0, e = 0;
        float sp[3], ep[3];
        ASSERT_TRUE(dtStatusSucceed(q.findNearestPoly(a, ext, &filter, &s, sp)));
        ASSERT_TRUE(dtStatusSucceed(q.findNearestPoly(b, ext, &filter, &e, ep)));
        dtPolyRef polys[64];
        int n = 0;
        // Finds the chain of polygons first; findStraightPath then pulls a line tight through it
        // between the snapped ends. Both buffers hold 64 entries, and a corner takes three floats.
        q.findPath(s, e, sp, ep, &filter, polys, &n, 64);
        float straight[64 * 3];
        int corners = 0;
        q.findStraightPath(sp, ep, polys, n, straight, nullptr, nullptr, &corners, 64, 0);
        NavPath p;
        ASSERT_TRUE(nav().CalculatePath(c.from, c.to, 1, p));
        EXPECT_EQ(p.status, NavPathStatus::Complete);
        // Stops the test when the counts differ, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(p.corners.size(), static_cast<size_t>(corners)) << c.from.x << "," << c.from.z;
        for (int i = 0; i < corners; ++i)
            EXPECT_EQ(p.corners[i], Vec3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]));
    }
}

}  // namespace
}  // namespace Tarnwick
