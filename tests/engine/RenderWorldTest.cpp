/*
 * Builds small scenes, has RenderWorld turn them into a DrawList for one camera, and checks what
 * is drawn, in which order, in how many batches and what casts a shadow. The fixture supplies the
 * world, the camera and three materials; Add places a renderer and Build collects the list.
 * Further tests need no scene: they check the geometry of the built-in primitives, the repair of
 * bad mesh indices, the loading of glTF text, both good and broken, and the compilation of the
 * shaders with an external tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

class RenderWorldTest : public ::testing::Test {
protected:
    // The camera stands at z = 10 and looks towards negative z, so a thing at z = -20 is 30 away
    // and one at z = 30 is behind it. The tests' distances rest on this. Glass differs from the
    // other two materials in its queue, its blending and in not writing depth.
    RenderWorldTest() {
        opaque.color = {1, 0, 0, 1};
        other.color = {0, 1, 0, 1};
        glass.render_queue = 3000;
        glass.SetInt("_SrcBlend", 5);
        glass.SetInt("_DstBlend", 10);
        glass.SetInt("_ZWrite", 0);
        SceneObject* c = scene().CreateObject("Camera");
        c->GetTransform().SetPosition({0, 0, 10});
        camera = c->AddComponent<Camera>();
    }
    Scene& scene() { return world.GetScene(); }
    MeshRenderer* Add(PrimitiveType shape, const Material* mat, Vec3 pos) {
        SceneObject* o = scene().CreateObject("thing");
        o->GetTransform().SetPosition(pos);
        o->AddComponent<MeshFilter>()->primitive = shape;
        auto* r = o->AddComponent<MeshRenderer>();
        // Tests compare the material pointer in a draw item with the address given here, so the
        // material has to outlive the lists built from it.
        r->materials = {mat};
        return r;
    }
    // Passes no shadow box, so casters are kept wherever they stand. The test of the sun's box
    // calls BuildDrawList itself.
    DrawList Build() {
        DrawList list;
        scene().GetSystem<RenderWorld>().BuildDrawList(*camera, list);
        return list;
    }

    TestWorld world;
    Camera* camera = nullptr;
    Material opaque, other, glass;
};

TEST_F(RenderWorldTest, many_objects_of_one_mesh_and_material_draw_as_one_batch) {
    for (int i = 0; i < 300; ++i)
        Add(PrimitiveType::Box, &opaque, {float(i % 20) - 10, float(i / 20) - 7, -20});
    for (int i = 0; i < 100; ++i) Add(PrimitiveType::Sphere, &opaque, {float(i % 10), 0, -25});
    for (int i = 0; i < 50; ++i) Add(PrimitiveType::Box, &other, {float(i % 10), 2, -25});
    // The 450 things form three pairs of mesh and material: red boxes, red spheres and green
    // boxes. For shadows the two kinds of box merge, which leaves two batches. The triangle count
    // covers 300 + 50 = 350 boxes of 12 triangles each, plus the spheres. All of them must be in
    // view, or the counts fall short.
    DrawList list = Build();
    EXPECT_EQ(list.items.size(), 450u);
    EXPECT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.shadow_batches.size(), 2u);  // shadows ignore the material
    EXPECT_EQ(list.triangles, 350 * 12 + 100 * Primitives::Get(PrimitiveType::Sphere)->TriangleCount());
}

TEST_F(RenderWorldTest, transparent_items_come_after_opaque_ones_sorted_far_to_near) {
    Add(PrimitiveType::Box, &glass, {0, 0, 5});    // 5 from the camera
    Add(PrimitiveType::Box, &glass, {0, 0, -20});  // 30
    Add(PrimitiveType::Box, &opaque, {0, 0, 0});
    Add(PrimitiveType::Box, &glass, {0, 0, -5});  // 15
    // The glass was added in the order 5, 30, 15, so neither insertion order nor its reverse gives
    // the expected 30, 15, 5. The opaque box is 10 away, nearer than two of the glass ones, and
    // still comes first: the kind of material decides before the distance does.
    DrawList list = Build();
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].material, &opaque);
    EXPECT_FLOAT_EQ(list.items[1].distance, 30.f);
    EXPECT_FLOAT_EQ(list.items[2].distance, 15.f);
    EXPECT_FLOAT_EQ(list.items[3].distance, 5.f);
    EXPECT_EQ(list.shadow_casters.size(), 1u);  // transparent things cast no shadow
}

TEST_F(RenderWorldTest, the_render_queue_orders_opaque_items) {
    Material cutout;
    cutout.render_queue = 2450;
    Material early;
    early.render_queue = 1000;
    // Added with the highest queue first, so insertion order cannot pass for sorting. The default
    // queue of opaque has to lie between 1000 and 2450.
    Add(PrimitiveType::Box, &cutout, {0, 0, 0});
    Add(PrimitiveType::Box, &opaque, {1, 0, 0});
    Add(PrimitiveType::Box, &early, {2, 0, 0});
    DrawList list = Build();
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].material, &early);
    EXPECT_EQ(list.items[1].material, &opaque);
    EXPECT_EQ(list.items[2].material, &cutout);
}

TEST_F(RenderWorldTest, hidden_disabled_destroyed_and_off_screen_renderers_are_not_drawn) {
    MeshRenderer* a = Add(PrimitiveType::Box, &opaque, {0, 0, 0});
    MeshRenderer* b = Add(PrimitiveType::Box, &opaque, {1, 0, 0});
    MeshRenderer* c = Add(PrimitiveType::Box, &opaque, {2, 0, 0});
    Add(PrimitiveType::Box, &opaque, {0, 0, 30});  // behind the camera
    // Three ways to take a renderer out: the component, its object, or the whole object destroyed.
    // None of these may leave a shadow either, so the one caster counted below is the box behind
    // the camera.
    a->SetEnabled(false);
    b->GetSceneObject().SetActive(false);
    scene().DestroyNow(&c->GetSceneObject());
    DrawList list = Build();
    EXPECT_EQ(list.items.size(), 0u);
    EXPECT_EQ(list.shadow_casters.size(), 1u);  // off screen, yet its shadow may fall into view
}

TEST_F(RenderWorldTest, shadow_casters_outside_the_suns_shadow_box_are_left_out) {
    // The camera looks down at the origin; the sun, straight above, covers 20 x 20 m around it.
    camera->GetTransform().SetPosition({0, 10, 10});
    camera->GetTransform().SetRotation(Math::Euler({-45, 0, 0}));
    auto* sun = scene().CreateObject("sun")->AddComponent<Light>();
    sun->GetTransform().SetRotation(Math::Euler({-90, 0, 0}));  // straight down
    const Mat4 box = sun->ShadowViewProjection(*camera, 10.f, 512);
    // Being in view and casting a shadow are decided separately, so the cases cover all four
    // combinations. The box reaches about 10 m from the origin: z = 9 lies inside it, z = -14 is 4
    // m past its edge.
    struct Case {
        const char* what;
        Vec3 pos;
        bool in_view, casts;
    } cases[] = {
        {"in view and in the box", {0, 0, 0}, true, true},
        {"below the view, yet under the box", {0, 0, 9}, false, true},
        {"in view, past the box's far side", {0, 0, -14}, true, false},
        {"behind the camera and past the box", {0, 0, 40}, false, false},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases) renderers.push_back(Add(PrimitiveType::Box, &opaque, c.pos));
    DrawList list;
    scene().GetSystem<RenderWorld>().BuildDrawList(*camera, list, &box);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Draw items are matched to renderers by their model matrix, compared exactly. This works
        // because the positions in the table are all different.
        auto has = [&](const std::vector<DrawItem>& items) {
            const Mat4& m = renderers[i]->GetTransform().LocalToWorld();
            return std::any_of(items.begin(), items.end(), [&](const DrawItem& d) { return d.model == m; });
        };
        EXPECT_EQ(has(list.items), cases[i].in_view);
        EXPECT_EQ(has(list.shadow_casters), cases[i].casts);
    }
    // Without a box every caster stays (the renderer passes one whenever there is a sun).
    EXPECT_EQ(Build().shadow_casters.size(), std::size(cases));
}

TEST_F(RenderWorldTest, an_own_material_copy_is_independent_of_the_shared_one) {
    MeshRenderer* a = Add(PrimitiveType::Box, &opaque, {0, 0, 0});
    MeshRenderer* b = Add(PrimitiveType::Box, &opaque, {1, 0, 0});
    // GetMaterial hands out a copy that belongs to this renderer, equal to the shared material at
    // first, while GetSharedMaterial gives the shared one itself. Changing the copy must not reach
    // opaque or the second box.
    Material* mine = a->GetMaterial(0);
    ASSERT_NE(mine, &opaque);
    EXPECT_TRUE(mine->SameAs(opaque));
    mine->color = {0, 0, 1, 0.5f};
    mine->SetInt("_ZWrite", 0);
    EXPECT_EQ(opaque.color, Color(1, 0, 0, 1));
    EXPECT_EQ(opaque.GetInt("_ZWrite"), 1);
    EXPECT_EQ(b->GetSharedMaterial(0), &opaque);
    EXPECT_EQ(a->GetMaterial(0), mine);  // the same copy on later calls
    EXPECT_EQ(a->GetMaterial(-1), nullptr);
    // Same mesh, but the materials now differ, so the two boxes can no longer share a batch.
    EXPECT_EQ(Build().batches.size(), 2u);
}

TEST_F(RenderWorldTest, a_billboard_faces_the_camera) {
    SceneObject* o = scene().CreateObject("spark");
    o->GetTransform().SetPosition({0, 0, -5});
    // The sprite's own rotation is turned well away from the camera, so the test fails if it is
    // used for drawing.
    o->GetTransform().SetRotation(Math::Euler({0, 90, 0}));
    o->AddComponent<SpriteRenderer>()->size = {2, 1};
    camera->GetTransform().SetRotation(Math::Euler({0, 30, 0}));
    camera->GetTransform().SetPosition({0, 0, 0});
    DrawList list = Build();
    ASSERT_EQ(list.items.size(), 1u);
    // The last component is 0, so the matrix turns the direction without adding its translation.
    Vec3 normal = Math::Normalized(Vec3(list.items[0].model * Vec4(0, 0, 1, 0)));
    Vec3 back = -camera->GetTransform().Forward();
    // The sprite lies parallel to the picture plane; it is not aimed at the camera's position.
    // With the camera turned by 30 degrees the two differ: aiming at the position would give a dot
    // product of about 0.866. The next check takes the length of the matrix's first column, which
    // is the sprite's width of 2.
    EXPECT_NEAR(glm::dot(normal, back), 1.f, 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(list.items[0].model[0])), 2.f, 1e-4f);
}

TEST_F(RenderWorldTest, the_sun_is_the_first_enabled_directional_light) {
    auto* point = scene().CreateObject("lamp")->AddComponent<Light>();
    point->type = LightType::Point;
    auto* sun = scene().CreateObject("sun")->AddComponent<Light>();
    auto* moon = scene().CreateObject("moon")->AddComponent<Light>();
    RenderWorld& w = scene().GetSystem<RenderWorld>();
    // The lamp was created first but is a point light, so it is passed over. With the sun disabled
    // the moon takes its place, and Lights holds the two that are still enabled, lamp and moon.
    EXPECT_EQ(w.Sun(), sun);
    sun->SetEnabled(false);
    EXPECT_EQ(w.Sun(), moon);
    EXPECT_EQ(w.Lights().size(), 2u);
}

TEST(PrimitivesTest, every_primitive_is_closed_facing_outwards_and_fits_its_unit_size) {
    struct Case {
        PrimitiveType type;
        Vec3 size;
        bool closed;
    };
    // Plane and Quad have no thickness, hence a size of 0 on one axis and no inside to face away
    // from.
    const Case cases[] = {
        {PrimitiveType::Box, {1, 1, 1}, true},      {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Cylinder, {1, 1, 1}, true}, {PrimitiveType::Cone, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},  {PrimitiveType::Plane, {1, 0, 1}, false},
        {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        MeshPtr m = Primitives::Get(c.type);
        ASSERT_TRUE(m) << EnumName(c.type);
        EXPECT_TRUE(m->Valid());
        Vec3 size = m->LocalBounds().Size();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-4f) << EnumName(c.type);
        // The winding agrees with the normals, and closed shapes face away from their centre.
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vertex& a = m->vertices[m->indices[t]];
            const Vertex& b = m->vertices[m->indices[t + 1]];
            const Vertex& d = m->vertices[m->indices[t + 2]];
            // The cross product points to the side from which the corners run counterclockwise. It
            // must agree with the sum of the three vertex normals.
            Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-7f) continue;  // the poles' degenerate triangles
            EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.f)
                << EnumName(c.type) << " triangle " << t;
            if (c.closed) {
                // The shapes are centred on the origin, so the vector to a triangle's centre
                // points outwards. For the top of the unit box it has y = 0.5 and the face points
                // up, giving a positive product. The small negative limit allows for rounding.
                Vec3 centre = (a.position + b.position + d.position) / 3.f;
                EXPECT_GT(glm::dot(face, centre), -1e-6f) << EnumName(c.type) << " triangle " << t;
            }
        }
    }
    EXPECT_EQ(Primitives::Get(PrimitiveType::None), nullptr);
}

TEST(MeshTest, triangles_pointing_past_the_vertices_are_dropped) {
    Mesh m;
    m.vertices.resize(3);
    m.indices = {0, 1, 2, 0, 1, 7, 2, 1};
    // Changed drops the triangle that names vertex 7 of 3, and also the last two indices, which do
    // not make up a whole triangle.
    m.Changed();
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(m.Valid());
}

// A glTF file with one triangle, its buffer inline, and a red material.
const char* kTriangleGltf = R"({
  "asset": {"version": "2.0"},
  "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
  "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}
  ]
})";

TEST(ModelTest, a_gltf_file_gives_its_meshes_placement_and_base_colour) {
    TempDir dir;
    Model model;
    std::string error;
    ASSERT_TRUE(model.Load("tri.gltf", kTriangleGltf, nullptr, error)) << error;
    ASSERT_EQ(model.Parts().size(), 1u);
    const Model::Part& p = model.Parts()[0];
    EXPECT_EQ(p.mesh->TriangleCount(), 1u);
    EXPECT_EQ(p.material->color, Color(1, 0, 0, 1));
    // Matrices are indexed by column, then row: column 3 is the translation, so this is the node's
    // y of 2.
    EXPECT_FLOAT_EQ(p.local[3][1], 2.f);
    EXPECT_NEAR(glm::length(p.mesh->vertices[0].normal), 1.f, 1e-5f);  // made from the triangle
}

TEST(ModelTest, a_base_colour_texture_comes_with_its_rows_bottom_up) {
    // The same triangle with a 1 x 2 picture: red on top, blue below.
    std::string text = kTriangleGltf;
    // These edits depend on the exact spacing of kTriangleGltf. If the text is not found, find
    // returns npos and replace throws; the 31 is the length of the text replaced and must change
    // with it.
    text.replace(text.find("\"baseColorFactor\": [1, 0, 0, 1]"), 31, "\"baseColorTexture\": {\"index\": 0}");
    text.replace(text.find("\"buffers\""), 0,
                 "\"textures\": [{\"source\": 0}],\n  \"images\": [{\"uri\": \"data:image/png;base64,"
                 "iVBORw0KGgoAAAANSUhEUgAAAAEAAAACCAYAAACZgbYnAAAAEUlEQVR4nGP4z8AARAz//wMAEfgD/"
                 "XUCLkgAAAAASUVORK5CYII=\"}],\n  ");
    TempDir dir;
    Model model;
    std::string error;
    ASSERT_TRUE(model.Load("textured.gltf", text, nullptr, error)) << error;
    const Texture* tex = model.Parts()[0].material->texture;
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->Width(), 1);
    ASSERT_EQ(tex->Height(), 2);
    // Pixels take four bytes each, red first. Byte 2 is the blue of the first pixel, byte 4 the
    // red of the second.
    EXPECT_EQ(tex->Pixels()[2], 255);  // bottom row first: blue
    EXPECT_EQ(tex->Pixels()[4], 255);  // then the red top row
    EXPECT_EQ(model.Parts()[0].material->color, Color::White());
}

// A 1 x 2 PNG: red on top, blue below.
const char* kRedOverBluePng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAACCAYAAACZgbYnAAAAEUlEQVR4nGP4z8AARAz//wMAEfgD/XUCLkgAAAAASUVORK5CYII=";

TEST(ModelTest, pictures_decoded_before_leave_model_textures_the_right_way_up) {
    // The same picture as a content file first: decoding it must not change how models decode theirs.
    static const std::string kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> png;
    uint32_t bits = 0;
    int count = 0;
    // Decodes base64: each character adds 6 bits, and a byte is taken off the top once 8 are
    // waiting. Over four characters the waiting count goes 6, 12 to 4, 10 to 2, 8 to 0, giving
    // three bytes. Older bits stay in the upper part and are cut off by the cast. Padding ends the
    // loop.
    for (const char* c = kRedOverBluePng; *c && *c != '='; ++c) {
        bits = bits << 6 | static_cast<uint32_t>(kBase64.find(*c));
        if ((count += 6) >= 8) png.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
    }
    Texture picture;
    std::string error;
    ASSERT_TRUE(picture.Decode(png.data(), png.size(), error)) << error;
    ASSERT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.Pixels()[2], 255);  // bottom row first: blue

    std::string text = kTriangleGltf;
    text.replace(text.find("\"baseColorFactor\": [1, 0, 0, 1]"), 31, "\"baseColorTexture\": {\"index\": 0}");
    text.replace(
        text.find("\"buffers\""), 0,
        std::string("\"textures\": [{\"source\": 0}],\n  \"images\": [{\"uri\": \"data:image/png;base64,") +
            kRedOverBluePng + "\"}],\n  ");
    TempDir dir;
    Model model;
    ASSERT_TRUE(model.Load("textured.gltf", text, nullptr, error)) << error;
    const Texture* tex = model.Parts()[0].material->texture;
    ASSERT_NE(tex, nullptr);
    // Both routes must give the same bytes, so the model's picture is neither flipped twice nor
    // left unflipped.
    EXPECT_EQ(tex->Pixels(), picture.Pixels());
}

TEST(ModelTest, a_node_tree_that_loops_or_shares_children_is_walked_once_per_node) {
    // Node 0 names itself twice as a child: walking it as a tree would never end.
    std::string text = kTriangleGltf;
    text.replace(text.find("\"nodes\": [{\"mesh\": 0,"), 21,
                 "\"nodes\": [{\"children\": [0, 0], \"mesh\": 0,");
    TempDir dir;
    Model model;
    std::string error;
    ASSERT_TRUE(model.Load("loop.gltf", text, nullptr, error)) << error;
    // One part means the mesh was taken once, although the node is reachable as a root and twice
    // as its own child.
    EXPECT_EQ(model.Parts().size(), 1u);
}

TEST(ModelTest, broken_gltf_files_give_a_message_not_a_crash) {
    TempDir dir;
    std::string cut_accessor = kTriangleGltf;
    // Nine vertices of 12 bytes need 108 bytes, but the view has 36. The search text includes
    // VEC3, so the index accessor, which also has a count of 3, is left alone.
    cut_accessor.replace(cut_accessor.find("\"count\": 3, \"type\": \"VEC3\""), 26,
                         "\"count\": 9, \"type\": \"VEC3\"");
    std::string bad_index = kTriangleGltf;
    // The replacement is as long as the original, so the buffer still has its declared 44 bytes
    // and the index is the one thing wrong.
    bad_index.replace(bad_index.find("AAABAAIAAAA="), 12, "AAABAAkAAAA=");  // index 9 of 3 vertices
    // 2^62 + 1 vertices of 12 bytes: the size of the last one wraps around to fit the view.
    std::string huge_count = kTriangleGltf;
    // In 64 bits the last vertex starts at 2^62 * 12 = 3 * 2^64, which wraps to 0, and so seems to
    // end at byte 12 of 36. A check that multiplies first would accept it.
    huge_count.replace(huge_count.find("\"count\": 3, \"type\": \"VEC3\""), 26,
                       "\"count\": 4611686018427387905, \"type\": \"VEC3\"");
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{ nope"},
        {"no meshes", R"({"asset": {"version": "2.0"}})"},
        {"accessor past its view", cut_accessor},
        {"index past the vertices", bad_index},
        {"vertex count that wraps around", huge_count},
    };
    for (auto& [name, text] : cases) {
        Model model;
        std::string error;
        EXPECT_FALSE(model.Load(std::string(name) + ".gltf", text, nullptr, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(ShaderTest, every_shader_compiles_as_glsl_es_300_for_android) {
    TempDir dir;
    // The test needs glslangValidator on the path and fails without it, so a missing tool cannot
    // pass for good shaders.
    ASSERT_EQ(std::system("glslangValidator --version > /dev/null 2>&1"), 0) << "glslang-tools is missing";
    for (const auto& p : Shaders::All()) {
        for (auto [stage, body] : {std::pair{"vert", p.vertex}, std::pair{"frag", p.fragment}}) {
            for (auto dialect : {Shaders::Dialect::Es300, Shaders::Dialect::Desktop330}) {
                // The stage doubles as the file extension, from which glslangValidator learns
                // whether it has a vertex or a fragment shader. Both dialects are compiled, one
                // after the other, under the same file name.
                auto file = dir.Write(p.name + "." + stage, Shaders::Source(body, dialect));
                auto log = dir.Path() / "log.txt";
                std::string cmd = "glslangValidator " + file.string() + " > " + log.string() + " 2>&1";
                std::ifstream in;
                int rc = std::system(cmd.c_str());
                // Opened after the command has run, so that it reads this shader's messages.
                // EXPECT lets the loops go on, and one run reports every shader that fails.
                in.open(log);
                std::string text((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(rc, 0) << p.name << "." << stage
                                 << (dialect == Shaders::Dialect::Es300 ? " (ES)" : "") << ":\n"
                                 << text;
            }
        }
    }
}

}  // namespace
}  // namespace Tarnwick
