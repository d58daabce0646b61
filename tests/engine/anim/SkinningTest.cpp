#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// The bar made by tools/make_skinned_model.py: two units tall, four vertices per ring at
// heights 0, 0.5, 1, 1.5, 2; "Root" at its foot, "Tip" one unit up; "Bend" slides the root to
// x 2 and turns the tip 90 degrees about z over one second.
std::string BarModel() {
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/tests/engine/data/skinned_bar.gltf");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SkinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("Models/bar.gltf", BarModel());
        content.Write("Anim/Bar.json", R"({ "$type": "AnimatorController",
          "states": [ { "name": "Bend", "model": "Models/bar", "model_clip": "Bend" } ] })");
        content.Write("Templates/Bar.json", R"({ "$type": "Template", "name": "Bar", "position": [0, 0, 3],
          "components": [ { "$type": "MeshFilter", "model": "Models/bar" }, { "$type": "SkinnedMeshRenderer" },
                          { "$type": "Animator", "controller": "Anim/Bar" } ] })");
        world = std::make_unique<TestWorld>(content.Path());
        ASSERT_TRUE(world->LoadContent()) << world->GetEngine().Content().Errors().front();
        Scene& scene = world->GetEngine().NewEmptyScene("Test");
        bar = world->GetEngine().Content().Get<Template>("Templates/Bar")->Instantiate(scene);
        ASSERT_NE(bar, nullptr);
        skin = bar->GetComponent<SkinnedMeshRenderer>();
        animator = bar->GetComponent<Animator>();
    }

    TempDir content;
    std::unique_ptr<TestWorld> world;
    SceneObject* bar = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    Animator* animator = nullptr;
};

// Where a vertex of corner (0.1, h, 0.1) lands half way through "Bend", with the bar at z 3:
// the root at x 1, the tip at (1, 1) turned 45 degrees.
struct VertexCase {
    size_t vertex;
    Vec3 expected;
};
const float kC = 0.70710678f;
const VertexCase kHalfWay[] = {
    {0, {1.1f, 0.f, 3.1f}},                                                  // foot: root only
    {8, {(1.1f + 1.f + 0.1f * kC) / 2, (1.f + 1.f + 0.1f * kC) / 2, 3.1f}},  // middle: half each
    {16, {1.f + 0.1f * kC - kC, 1.f + 0.1f * kC + kC, 3.1f}},                // top: tip only
};

TEST_F(SkinningTest, the_model_brings_its_nodes_skin_and_animation) {
    const Model* model = world->GetEngine().Content().Get<Model>("Models/bar");
    ASSERT_EQ(model->Nodes().size(), 3u);
    EXPECT_EQ(model->Nodes()[1].path, "Root/Tip");
    ASSERT_EQ(model->Skins().size(), 1u);
    EXPECT_EQ(model->Skins()[0].joints.size(), 2u);
    ASSERT_NE(model->FindAnimation("Bend"), nullptr);
    EXPECT_FLOAT_EQ(model->FindAnimation("Bend")->length, 1.f);
    ASSERT_EQ(model->Parts().size(), 1u);
    EXPECT_EQ(model->Parts()[0].skin, 0);
    EXPECT_EQ(model->Parts()[0].mesh->skin.size(), 20u);
    EXPECT_NE(bar->Find("Root/Tip"), nullptr);
}

TEST_F(SkinningTest, vertices_follow_their_joints_mid_clip) {
    ASSERT_TRUE(animator->Play("Bend", 0.5f));
    for (const VertexCase& c : kHalfWay) {
        SCOPED_TRACE(c.vertex);
        const Vec3 p = skin->SkinnedPosition(0, c.vertex);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    }
    // Played through frames rather than jumped to, the pose is the same.
    animator->Reset();
    world->Seconds(0.5f);
    ASSERT_NEAR(animator->NormalizedTime(), 0.5f, 1e-3f);
    const Vec3 top = skin->SkinnedPosition(0, 16);
    EXPECT_NEAR(top.x, kHalfWay[2].expected.x, 2e-3f);
    EXPECT_NEAR(top.y, kHalfWay[2].expected.y, 2e-3f);
}

TEST_F(SkinningTest, the_draw_list_carries_the_joint_matrices_the_shaders_blend) {
    SceneObject* eye = world->GetScene().CreateObject("Eye");
    eye->GetTransform().SetPosition({0.f, 1.f, -6.f});
    eye->GetTransform().LookAt({0.f, 1.f, 3.f});
    auto* camera = eye->AddComponent<Camera>();
    ASSERT_TRUE(animator->Play("Bend", 0.5f));
    DrawList list;
    world->GetScene().GetSystem<RenderWorld>().BuildDrawList(*camera, list);
    ASSERT_EQ(list.items.size(), 1u);
    const DrawItem& item = list.items[0];
    ASSERT_NE(item.joints, nullptr);
    ASSERT_EQ(item.joint_count, 2);
    // The vertex shader's sum, done here: model x (sum of weight x joint) x rest position.
    const Mesh& mesh = *item.mesh;
    const SkinWeights& sw = mesh.skin[16];
    Mat4 blend(0.f);
    for (int c = 0; c < 4; ++c) blend += sw.weights[c] * item.joints[sw.joints[c]];
    const Vec3 p = Vec3(item.model * blend * Vec4(mesh.vertices[16].position, 1.f));
    EXPECT_NEAR(p.x, kHalfWay[2].expected.x, 1e-4f);
    EXPECT_NEAR(p.y, kHalfWay[2].expected.y, 1e-4f);
    EXPECT_EQ(list.batches.size(), 1u);
}

// The bar's file with one change, loaded without a content folder.
std::string LoadError(const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json doc = nlohmann::json::parse(BarModel());
    change(doc);
    Model model;
    std::string error;
    EXPECT_FALSE(model.Load("Models/bad.gltf", doc.dump(), nullptr, error));
    return error;
}

TEST(SkinnedModelFile, out_of_bounds_skins_and_animations_are_errors_not_crashes) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a joint that is no node", [](nlohmann::json& d) { d["skins"][0]["joints"][1] = 99; },
         "skin 0: joint 99 is not a node of the scene"},
        {"too many joints", [](nlohmann::json& d) { d["skins"][0]["joints"] = std::vector<int>(40, 0); },
         "skin 0: has 40 joints"},
        {"inverse bind matrices for fewer joints",
         [](nlohmann::json& d) {
             d["skins"][0]["joints"] = {0, 1, 2};
         },
         "its inverse bind matrices do not cover its joints"},
        {"vertices naming a joint the skin lacks", [](nlohmann::json& d) { d["skins"][0]["joints"] = {0}; },
         "names joint 1 of a skin with 1"},
        {"key times and values of different counts",
         [](nlohmann::json& d) { d["accessors"][7]["count"] = 2; }, "key times and values do not match"},
        {"a channel on no node",
         [](nlohmann::json& d) { d["animations"][0]["channels"][0]["target"]["node"] = 7; },
         "targets no node of the scene"},
        {"a channel naming no sampler",
         [](nlohmann::json& d) { d["animations"][0]["channels"][1]["sampler"] = 5; }, "names no sampler"},
        {"weights as wide as no vertex list", [](nlohmann::json& d) { d["accessors"][3]["count"] = 3; },
         "joints and weights do not match its vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = LoadError(c.change);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// 21 vertices' worth of floats (3e38, 3e38, 0, 0) in base64, 336 bytes.
std::string NearLargestPairs() {
    const std::string block = "5rFhf+axYX8AAAAAAAAAAOaxYX/msWF/AAAAAAAAAADmsWF/5rFhfwAAAAAAAAAA";
    std::string data;
    for (int i = 0; i < 7; ++i) data += block;
    return data;
}

// A joint number far past every integer is named in the error as the file wrote it.
TEST(SkinnedModelFile, a_joint_number_past_every_integer_is_reported_as_written) {
    const std::string error = LoadError([](nlohmann::json& d) {
        d["buffers"].push_back({{"byteLength", 336}, {"uri", "data:application/octet-stream;base64," + NearLargestPairs()}});
        d["bufferViews"][2] = {{"buffer", 1}, {"byteOffset", 0}, {"byteLength", 320}};
        d["accessors"][2]["componentType"] = 5126;
    });
    EXPECT_NE(error.find("names joint 3e+38 of a skin with 2"), std::string::npos) << error;
}

// Weights near the largest float, each vertex's pair still finite: the joints share the vertex
// half and half, as weights of 1 and 1 would.
TEST(SkinnedModelFile, weights_too_large_to_add_up_in_floats_still_share_the_vertex) {
    nlohmann::json doc = nlohmann::json::parse(BarModel());
    // The weights read the first 20 vertices' worth.
    const std::string data = NearLargestPairs();
    doc["buffers"].push_back({{"byteLength", 336}, {"uri", "data:application/octet-stream;base64," + data}});
    doc["bufferViews"][3] = {{"buffer", 1}, {"byteOffset", 0}, {"byteLength", 320}};
    Model model;
    std::string error;
    ASSERT_TRUE(model.Load("Models/heavy.gltf", doc.dump(), nullptr, error)) << error;
    ASSERT_FALSE(model.Parts().empty());
    const Mesh& mesh = *model.Parts()[0].mesh;
    ASSERT_EQ(mesh.skin.size(), mesh.vertices.size());
    for (const SkinWeights& sw : mesh.skin) {
        EXPECT_FLOAT_EQ(sw.weights[0], 0.5f);
        EXPECT_FLOAT_EQ(sw.weights[1], 0.5f);
    }
}

}  // namespace
}  // namespace Tarnwick
