/*
 * Checks the grass generators, from the size arithmetic up to what a camera draws. The mesh and
 * disc tests run tables of sizes through Build and compare the counts and shape with values worked
 * out by hand; sizes that are too small, not a number or too large must give a mesh without
 * vertices. The content test writes oversized components into template files and expects load
 * errors that name file and line. The field test tiles a large area and counts the draw items left
 * after culling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GameTypes.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "fx/GrassCircle.h"
#include "fx/GrassField.h"
#include "fx/GrassMesh.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

using Format = Mesh::IndexFormat;
// Every ordered comparison with NaN is false, so a lower limit written as x < 0.01 would let it
// through. The tables below include it for that reason.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every index names a vertex, every normal points up and every triangle faces up (a wrong
// winding would be culled from above).
void ExpectFlatAndFacingUp(const Mesh& m) {
    // Comes first because the triangle loop indexes the vertices without a bounds test. A failed
    // ASSERT leaves only this helper, so the calling loop still goes on to its next case.
    ASSERT_TRUE(m.Valid());
    for (const Vertex& v : m.vertices) {
        ASSERT_EQ(v.normal, Vec3(0, 1, 0));
        ASSERT_EQ(v.position.y, 0.f);
        ASSERT_GE(v.uv.x, 0.f);
        ASSERT_LE(v.uv.x, 1.f);
        ASSERT_GE(v.uv.y, 0.f);
        ASSERT_LE(v.uv.y, 1.f);
    }
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        // For a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross product is (0,1,0), which faces up.
        // Swapping b and c gives -1, and a triangle without area gives 0; both fail.
        ASSERT_GT(glm::cross(b - a, c - a).y, 0.f) << "triangle " << i / 3;
    }
}

TEST(GrassMeshTest, sizes_give_the_grid_its_bounds_and_an_index_width_that_fits) {
    struct Case {
        const char* name;
        float width, height, spacing;
        uint64_t vertices;
        size_t indices;
        float min_x, max_x, min_z, max_z;
        Format format;
    };
    // Each side has round(size / spacing) cells and one more vertex than cells. Two by one at 0.5
    // is 4 x 2 cells: 5 x 3 = 15 vertices and 8 x 6 = 48 indices. The grid starts at minus half
    // the size and keeps whole cells, so 1 at 0.3 has 3 cells and ends at -0.5 + 0.9 = 0.4.
    const Case cases[] = {
        {"two by one at half a metre", 2, 1, 0.5f, 15, 48, -1, 1, -0.5f, 0.5f, Format::UInt16},
        {"spacing 0.3 stops short of the far edge", 1, 1, 0.3f, 16, 54, -0.5f, 0.4f, -0.5f, 0.4f, Format::UInt16},
        {"a half cell rounds to even", 2.5f, 1, 1, 6, 12, -1.25f, 0.75f, -0.5f, 0.5f, Format::UInt16},
        {"65,535 vertices still take 16 bits", 254, 256, 1, 65535, 6 * 254 * 256, -127, 127, -128, 128,
         Format::UInt16},
        {"65,536 vertices take 32 bits", 255, 255, 1, 65536, 6 * 255 * 255, -127.5f, 127.5f, -127.5f, 127.5f,
         Format::UInt32},
        {"the largest patch is built", 511, 511, 1, 262144, 6 * 511 * 511, -255.5f, 255.5f, -255.5f, 255.5f,
         Format::UInt32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GrassMesh::VertexCount(c.width, c.height, c.spacing), c.vertices);
        auto m = GrassMesh::Build(c.width, c.height, c.spacing);
        EXPECT_EQ(m->name, "GrassMesh");
        ASSERT_EQ(m->vertices.size(), c.vertices);
        EXPECT_EQ(m->indices.size(), c.indices);
        // The width follows the vertex count, not the highest index: 65,536 vertices end at index
        // 65,535, which 16 bits could still hold, yet 32 bits are expected.
        EXPECT_EQ(m->GetIndexFormat(), c.format);
        EXPECT_NEAR(m->LocalBounds().min.x, c.min_x, 1e-3f);
        EXPECT_NEAR(m->LocalBounds().max.x, c.max_x, 1e-3f);
        EXPECT_NEAR(m->LocalBounds().min.z, c.min_z, 1e-3f);
        EXPECT_NEAR(m->LocalBounds().max.z, c.max_z, 1e-3f);
        ExpectFlatAndFacingUp(*m);
    }
    // Texture coordinates follow the accumulated grid: the last column of 0.3 sits at 0.9.
    auto m = GrassMesh::Build(1, 1, 0.3f);
    // Vertices run along x first: with four columns, index 3 is the end of the first row, at 3 x
    // 0.3 / 1 = 0.9 of the width.
    EXPECT_NEAR(m->vertices[3].uv.x, 0.9f, 1e-5f);
    EXPECT_NEAR(m->vertices.back().uv.y, 0.9f, 1e-5f);
}

TEST(GrassMeshTest, tiny_hostile_and_overflowing_sizes_give_an_empty_mesh_without_allocating_it) {
    struct Case {
        const char* name;
        float width, height, spacing;
        uint64_t counted;
    };
    const float huge = std::numeric_limits<float>::max();
    // The count and the mesh are checked apart. Sizes under 0.01 and NaN count as 0, while a patch
    // above 262,144 vertices reports its real count, such as 513 x 512 = 262,656, and still builds
    // nothing. Sides too long to count give UINT64_MAX instead of wrapping round to a small number
    // that would pass the limit.
    const Case cases[] = {
        {"width below 0.01", 0.005f, 1, 1, 0},
        {"height below 0.01", 1, 0.005f, 1, 0},
        {"spacing below 0.01", 1, 1, 0.005f, 0},
        {"negative width", -4, 1, 1, 0},
        {"not a number", kNaN, 1, 1, 0},
        {"one more row than the largest", 512, 511, 1, 513ull * 512},
        // 10^5 x 10^5 cells: 10^10 vertices, more than 32 bits can count.
        {"ten billion vertices", 1000, 1000, 0.01f, 100001ull * 100001},
        {"sides beyond 2^32", huge, huge, 0.01f, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GrassMesh::VertexCount(c.width, c.height, c.spacing), c.counted);
        auto m = GrassMesh::Build(c.width, c.height, c.spacing);
        EXPECT_EQ(m->name, "GrassMesh");
        EXPECT_TRUE(m->vertices.empty());
        EXPECT_TRUE(m->indices.empty());
    }
}

TEST(GrassCircleTest, rings_and_spokes_give_the_disc_its_counts_and_stay_inside_the_radius) {
    struct Case {
        const char* name;
        float radius, spacing;
        int32_t precision;
        uint64_t vertices;
        size_t indices;
    };
    // With r rings and p spokes there are r * (p + 1) + 1 vertices, the last one being the centre.
    // The inner ring is a fan of p triangles and each further ring adds two per spoke, hence p *
    // (6r - 3) indices. Radius 2 at 0.5 gives r = 4, and with p = 8 that is 37 vertices and 168
    // indices.
    const Case cases[] = {
        {"one ring is a fan of ten", 1, 1, 10, 12, 30},
        {"a radius below the spacing still has one ring", 0.3f, 1, 10, 12, 30},
        {"four rings of eight spokes", 2, 0.5f, 8, 4 * 9 + 1, 8 * (6 * 4 - 3)},
        {"three segments", 1, 0.5f, 3, 2 * 4 + 1, 3 * (6 * 2 - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = GrassCircle::Build(c.radius, c.spacing, c.precision);
        EXPECT_EQ(m->name, "GrassMesh");
        // Fatal, because vertices[0] and back() below need a mesh that is not empty.
        ASSERT_EQ(m->vertices.size(), c.vertices);
        EXPECT_EQ(m->indices.size(), c.indices);
        EXPECT_EQ(m->GetIndexFormat(), Format::UInt16);
        EXPECT_EQ(m->vertices[0].position, Vec3(0.f));
        EXPECT_EQ(m->vertices[0].uv, Vec2(0.5f));
        for (const Vertex& v : m->vertices) EXPECT_LE(glm::length(v.position), c.radius * 1.0001f);
        // The outer ring lies on the radius.
        EXPECT_NEAR(glm::length(m->vertices.back().position), c.radius, 1e-4f);
        ExpectFlatAndFacingUp(*m);
    }
}

TEST(GrassCircleTest, tiny_hostile_and_overflowing_discs_give_an_empty_mesh) {
    struct Case {
        const char* name;
        float radius, spacing;
        int32_t precision;
    };
    const Case cases[] = {
        {"precision 0", 1, 1, 0},
        {"negative precision", 1, 1, -5},
        {"radius below 0.01", 0.005f, 1, 10},
        {"spacing below 0.01", 1, 0.005f, 10},
        {"not a number", kNaN, 1, 10},
        // 2^31 spokes of one ring: the count needs more than 32 bits.
        {"the largest precision", 1, 1, std::numeric_limits<int32_t>::max()},
        {"rings beyond 2^32", std::numeric_limits<float>::max(), 0.01f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = GrassCircle::Build(c.radius, c.spacing, c.precision);
        EXPECT_EQ(m->name, "GrassMesh");
        EXPECT_TRUE(m->vertices.empty());
        EXPECT_TRUE(m->indices.empty());
    }
    // Here precision + 1 is 2^31, one past the int32_t maximum, so the sum has to be done in a
    // wider type.
    EXPECT_EQ(GrassCircle::VertexCount(1, 1, std::numeric_limits<int32_t>::max()), (1ull << 31) + 1);
}

class GrassContentTest : public ::testing::Test {
protected:
    GrassContentTest() { RegisterGameTypes(); }
    TempDir content;
    // The line breaks matter: the component lands on the third line of the file, and the test
    // looks for ":3: " in the error.
    static std::string Patch(const std::string& component) {
        return "{\"$type\": \"Template\",\n \"components\": [\n  " + component +
               ",\n  {\"$type\": \"MeshFilter\"}, {\"$type\": \"MeshRenderer\"}]}";
    }
};

TEST_F(GrassContentTest, a_patch_too_big_to_build_is_a_content_error_naming_its_file_and_line) {
    // Each entry breaks a limit in its own way: the vertices of a mesh, the spokes of a disc, the
    // number of patches in a field (10^10) and the vertices within one patch (1001 x 1001).
    const std::pair<const char*, const char*> bad[] = {
        {"Grass/wide.json", R"({"$type": "GrassMesh", "width": 100000, "height": 100000, "spacing": 0.01})"},
        {"Grass/disc.json", R"({"$type": "GrassCircle", "radius": 1, "spacing": 1, "precision": 2147483647})"},
        {"Grass/field.json", R"({"$type": "GrassField", "width": 100000, "height": 100000, "patch_size": 1})"},
        {"Grass/dense.json", R"({"$type": "GrassField", "patch_size": 10, "spacing": 0.01})"},
    };
    for (auto& [file, component] : bad) content.Write(file, Patch(component));
    content.Write("Grass/fine.json", Patch(R"({"$type": "GrassMesh", "width": 25, "height": 25, "spacing": 0.5})"));
    TestWorld world(content.Path());
    // LoadContent reports failure for the whole pack, yet the faultless template is still loaded
    // and can be fetched below.
    EXPECT_FALSE(world.LoadContent());
    std::string all;
    for (auto& e : world.GetEngine().Content().Errors()) all += e + "\n";
    for (auto& [file, component] : bad) {
        const std::string prefix = (content.Path() / file).generic_string() + ":3: ";
        bool found = false;
        for (auto& e : world.GetEngine().Content().Errors())
            found |= e.rfind(prefix, 0) == 0 && e.find("more than") != std::string::npos;
        EXPECT_TRUE(found) << "no error '" << prefix << "...' in:\n" << all;
    }
    EXPECT_EQ(all.find("fine.json"), std::string::npos) << all;

    // Made anyway (from code that skips the check), the patch draws nothing and costs nothing.
    const auto* fine = world.GetEngine().Content().Get<Template>("Grass/fine");
    ASSERT_NE(fine, nullptr);
    SceneObject* o = fine->Instantiate(world.GetScene());
    auto* grass = o->GetComponent<GrassMesh>();
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(o->GetComponent<MeshFilter>()->GetMesh()->vertices.size(), 51u * 51u);
    // A changed field reaches the filter through RefreshMesh. This spacing lies under the 0.01
    // minimum, so the 51 x 51 vertices give way to none.
    grass->spacing = 0.0001f;
    grass->RefreshMesh();
    EXPECT_TRUE(o->GetComponent<MeshFilter>()->GetMesh()->vertices.empty());
}

TEST(GrassFieldTest, a_large_field_is_patches_of_one_mesh_culled_by_the_view_and_drawn_as_one_batch) {
    RegisterGameTypes();
    TestWorld world;
    Scene& s = world.GetScene();
    SceneObject* field = s.CreateObject("Field");
    auto* g = field->AddComponent<GrassField>();
    g->width = 200;
    g->height = 200;
    g->patch_size = 10;
    g->spacing = 1;
    g->RefreshPatches();
    world.Frames(1);
    // 200 / 10 is 20 patches a side, so 400. The children are counted after a frame, and exactly
    // 400 means that no patches of an earlier size remain beside the new ones.
    ASSERT_EQ(g->PatchesMade(), 400);
    ASSERT_EQ(field->GetTransform().Children().size(), 400u) << "the first patches are gone";

    SceneObject* c = s.CreateObject("Camera");
    // The view direction is the negated position, so the camera looks at the origin and sees only
    // part of the field.
    c->GetTransform().SetPosition({0, 11, 13});
    c->GetTransform().SetRotation(Math::LookRotation(Math::Normalized(Vec3(0, -11, -13))));
    auto* cam = c->AddComponent<Camera>();
    DrawList list;
    s.GetSystem<RenderWorld>().BuildDrawList(*cam, list);
    EXPECT_GT(list.items.size(), 4u);
    EXPECT_LT(list.items.size(), 200u) << "patches out of view are culled";
    EXPECT_EQ(list.batches.size(), 1u) << "every patch shares one mesh and material";
    EXPECT_TRUE(list.shadow_casters.empty()) << "grass casts no shadow by default";

    EXPECT_EQ(GrassField::PatchCount(200, 200, 10), 400u);
    EXPECT_EQ(GrassField::PatchCount(15, 5, 10), 2u) << "sizes round up to whole patches";
    // 10^12 patches are reported as 0, unlike GrassMesh::VertexCount, which returns the real count
    // of a patch it will not build.
    EXPECT_EQ(GrassField::PatchCount(1e6f, 1e6f, 1), 0u) << "above the cap makes nothing";
}

}  // namespace
}  // namespace Tarnwick
