/*
 * Draws small scenes into an offscreen GL context and checks single pixels, draw call counts and
 * projected positions. One window and one renderer serve the whole suite, and each test builds its
 * own world. Render draws the scene's camera and reads the picture back into a buffer, from which
 * At picks pixels, so At speaks of the latest Render only. The lighting and material tests look
 * straight down from a height of 10 at a large ground plane, where one unit is about 16 pixels
 * across. The skinning and axe tests instead project world points through the camera to find the
 * pixels to check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "GameTypes.h"
#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/render/Model.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "player/PlayerCharacterAnim.h"
#include "state/PlayerData.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "fx/MaterialTool.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

constexpr int kW = 160, kH = 120;

// One offscreen GL context (Mesa's software renderer) for the whole suite.
class OffscreenRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before the window opens, because SDL picks its video driver when video is
        // initialised.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = new Window();
        renderer_ = new GLRenderer();
        std::string error;
        // The renderer is initialised only if the window opened, as it needs that window's GL
        // context. The outcome is kept, and SetUp reports it for each test.
        ok_ = window_->Open("test", kW, kH, false, error) && renderer_->Init(error);
        error_ = error;
    }
    static void TearDownTestSuite() {
        // The renderer goes first, while the window and its GL context still exist.
        delete renderer_;
        delete window_;
    }
    void SetUp() override { ASSERT_TRUE(ok_) << "no offscreen GL 3.3 context: " << error_; }

    struct Pixel {
        int r, g, b;
        int Sum() const { return r + g + b; }
    };
    // Renders the scene's camera; pixels are addressed from the top-left.
    void Render(Scene& scene) {
        Camera* cam = scene.FindComponent<Camera>();
        ASSERT_NE(cam, nullptr);
        Screen::SetSize(kW, kH);
        renderer_->Render(scene.GetSystem<RenderWorld>(), *cam, kW, kH);
        int w = 0, h = 0;
        // Replaces the previous picture. Pixels to be compared across renders must be taken out
        // with At first, which returns a copy.
        pixels_ = renderer_->ReadPixels(w, h);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    Pixel At(int x, int y) const {
        // Four bytes a pixel, row by row from the top, with alpha left out of the result. At(80,
        // 60) starts at byte (60 x 160 + 80) x 4 = 38720.
        size_t i = (size_t(y) * kW + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

    static SceneObject* Thing(Scene& s, PrimitiveType shape, const Material* m, Vec3 pos, Vec3 scale) {
        SceneObject* o = s.CreateObject("thing");
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->primitive = shape;
        // Only the pointer is handed over. The caller keeps the material alive while rendering,
        // and can change it between two renders.
        o->AddComponent<MeshRenderer>()->materials = {m};
        return o;
    }
    static Camera* LookDown(Scene& s, float height, float fov) {
        SceneObject* c = s.CreateObject("Camera");
        c->GetTransform().SetPosition({0, height, 0});
        // Looking straight down, the usual up direction would be parallel to the view. Using -z as
        // up puts +x on the right and -z at the top of the picture.
        c->GetTransform().SetRotation(Math::LookRotation({0, -1, 0}, {0, 0, -1}));
        auto* cam = c->AddComponent<Camera>();
        cam->field_of_view = fov;
        return cam;
    }

    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string error_;
    std::vector<uint8_t> pixels_;
};

TEST_F(OffscreenRenderTest, the_meadow_scene_renders_a_picture_that_is_not_blank) {
    RegisterGameTypes();
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
    world.Frames(5);
    Render(world.GetScene());
    std::set<int> colours;
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            Pixel p = At(x, y);
            // Cuts each channel to 32 levels and packs the three into one number, so that tiny
            // differences mostly do not count as new colours. For example (255, 128, 0) gives 31 x
            // 1024 + 16 x 32 + 0 = 32256.
            colours.insert(p.r / 8 * 1024 + p.g / 8 * 32 + p.b / 8);
        }
    EXPECT_GT(colours.size(), 20u) << "a flat picture";
    EXPECT_GT(renderer_->Stats().draw_calls, 3);
    // An upper limit on the cost of the scene: it fails if the number of draw calls grows beyond
    // 150.
    EXPECT_LE(renderer_->Stats().draw_calls, 150);
    std::string error;
    int w = 0, h = 0;
    auto px = renderer_->ReadPixels(w, h);
    TempDir dir;
    EXPECT_TRUE(Screenshot::WritePng(dir.Path() / "meadow.png", w, h, px, error)) << error;
}

TEST_F(OffscreenRenderTest,
       a_shadowed_patch_of_ground_is_darker_than_a_lit_one_and_strength_zero_removes_it) {
    TestWorld world;
    Scene& s = world.GetScene();
    Material ground;
    ground.color = {0.8f, 0.8f, 0.8f, 1};
    Thing(s, PrimitiveType::Plane, &ground, {0, 0, 0}, {40, 1, 40});
    // A block out of the camera's view whose shadow falls on the middle of the picture.
    Thing(s, PrimitiveType::Box, &ground, {-6, 6, 0}, {2, 2, 2});
    SceneObject* sun_obj = s.CreateObject("Sun");
    // The light moves one unit along +x for each unit it falls. The block at x = -6 and height 6
    // therefore shades the ground around x = 0, from about -2 to 2.
    sun_obj->GetTransform().SetRotation(Math::LookRotation(Math::Normalized(Vec3(1, -1, 0))));
    auto* sun = sun_obj->AddComponent<Light>();
    LookDown(s, 10, 40);
    world.Frames(1);

    Render(s);
    // The second pixel is 72 to the right of the centre, more than 4 units out and so clear of the
    // shadow.
    Pixel shade = At(kW / 2, kH / 2), lit = At(kW - 8, kH / 2);
    EXPECT_LT(shade.Sum() + 60, lit.Sum()) << "shade " << shade.Sum() << " lit " << lit.Sum();

    sun->shadow_strength = 0.5f;
    Render(s);
    Pixel half = At(kW / 2, kH / 2);
    // Half strength must lie clearly between the two earlier readings, which shows that the value
    // scales the shadow and does not merely switch it.
    EXPECT_GT(half.Sum(), shade.Sum() + 20);
    EXPECT_LT(half.Sum(), lit.Sum() - 20);

    sun->shadow_strength = 0.f;
    Render(s);
    // Without a shadow both places have the same colour, within 6 of a possible sum of 765.
    EXPECT_NEAR(At(kW / 2, kH / 2).Sum(), At(kW - 8, kH / 2).Sum(), 6);
}

TEST_F(OffscreenRenderTest, a_material_switched_to_fade_with_alpha_half_blends_with_what_is_behind_it) {
    TestWorld world;
    Scene& s = world.GetScene();
    Material red;
    // Unlit, so the pixel shows the material's colour itself and the blend can be worked out
    // exactly.
    red.shader = ShaderKind::Unlit;
    red.color = {1, 0, 0, 1};
    Thing(s, PrimitiveType::Plane, &red, {0, 0, 0}, {40, 1, 40});
    Material blue;
    blue.shader = ShaderKind::Unlit;
    blue.color = {0, 0, 1, 0.5f};
    SceneObject* glass = Thing(s, PrimitiveType::Plane, &blue, {0, 2, 0}, {40, 1, 40});
    LookDown(s, 10, 40);
    world.Frames(1);

    Render(s);
    Pixel opaque = At(kW / 2, kH / 2);
    // The upper plane already has alpha 0.5, but an opaque material ignores it and hides the red
    // completely.
    EXPECT_LT(opaque.r, 10);
    EXPECT_GT(opaque.b, 245);

    auto* r = glass->GetComponent<MeshRenderer>();
    // The material is taken through the renderer component and not from blue directly, so the
    // change stays with this object.
    MaterialTool::ChangeRenderMode(r->GetMaterial(0), BlendMode::Fade);
    Render(s);
    Pixel faded = At(kW / 2, kH / 2);
    // Half of blue over half of red gives 0.5 x 255 = 127.5 in both channels.
    EXPECT_NEAR(faded.r, 128, 4);
    EXPECT_NEAR(faded.g, 0, 2);
    EXPECT_NEAR(faded.b, 128, 4);
    EXPECT_EQ(blue.RenderQueue(), 2000);  // the shared material kept its own settings

    // A cut-out below the threshold leaves nothing of the glass.
    Material* own = r->GetMaterial(0);
    MaterialTool::ChangeRenderMode(own, BlendMode::Cutout);
    // The alpha of 0.5 is below this threshold, so the whole plane is discarded and the red shows
    // at full strength.
    own->alpha_cutoff = 0.6f;
    Render(s);
    Pixel cut = At(kW / 2, kH / 2);
    EXPECT_GT(cut.r, 245);
    EXPECT_LT(cut.b, 10);
}

TEST_F(OffscreenRenderTest, a_mesh_built_at_run_time_draws_and_draws_again_after_an_edit) {
    TestWorld world;
    Scene& s = world.GetScene();
    auto mesh = Primitives::Make(PrimitiveType::Plane);
    for (auto& v : mesh->vertices) v.color = {0, 1, 0, 1};
    // Announces the edit once the vertices are written.
    mesh->Changed();
    Material plain;
    plain.shader = ShaderKind::Unlit;
    // No primitive shape is chosen, so that the mesh set on the next line is what gets drawn. The
    // material sets no colour either, which leaves the pixel to the vertex colours.
    SceneObject* o = Thing(s, PrimitiveType::None, &plain, {0, 0, 0}, {40, 1, 40});
    o->GetComponent<MeshFilter>()->SetMesh(mesh);
    LookDown(s, 10, 40);
    world.Frames(1);
    Render(s);
    EXPECT_GT(At(kW / 2, kH / 2).g, 245);
    EXPECT_LT(At(kW / 2, kH / 2).r, 10);

    // Edits the same mesh in place, without a second SetMesh. The red picture shows that the
    // renderer follows the change and does not go on drawing the vertices it already had.
    for (auto& v : mesh->vertices) v.color = {1, 0, 0, 1};
    mesh->Changed();
    Render(s);
    EXPECT_GT(At(kW / 2, kH / 2).r, 245);
    EXPECT_LT(At(kW / 2, kH / 2).g, 10);
}

TEST_F(OffscreenRenderTest, a_cut_out_caster_drops_its_holes_in_the_shadow_as_well) {
    TestWorld world;
    Scene& s = world.GetScene();
    Material ground;
    ground.color = {0.8f, 0.8f, 0.8f, 1};
    Thing(s, PrimitiveType::Plane, &ground, {0, 0, 0}, {40, 1, 40});
    // A frame: opaque rim, clear middle half.
    Texture frame;
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    // Clears the alpha of texels 4 to 11 of 16 on both axes. The offset + 3 addresses alpha: texel
    // (4, 4) is at byte (4 x 16 + 4) x 4 + 3 = 275.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) px[(y * 16 + x) * 4 + 3] = 0;
    frame.SetPixels(16, 16, px);
    Material cut;
    cut.texture = &frame;
    cut.double_sided = true;
    MaterialTool::ChangeRenderMode(&cut, BlendMode::Cutout);
    // Out of the camera's view; its shadow (x shifted by its height) spans x -2..2 in the middle.
    Thing(s, PrimitiveType::Plane, &cut, {-6, 6, 0}, {4, 1, 4});
    SceneObject* sun_obj = s.CreateObject("Sun");
    sun_obj->GetTransform().SetRotation(Math::LookRotation(Math::Normalized(Vec3(1, -1, 0))));
    sun_obj->AddComponent<Light>();
    LookDown(s, 10, 40);
    world.Frames(1);

    Render(s);
    // One metre is about 16 pixels across here: the rim's shadow lies 1.5 m either side.
    const Pixel hole = At(kW / 2, kH / 2), rim_a = At(kW / 2 - 24, kH / 2), rim_b = At(kW / 2 + 24, kH / 2),
                lit = At(kW - 8, kH / 2);
    EXPECT_LT(rim_a.Sum() + 60, lit.Sum()) << "rim " << rim_a.Sum() << " lit " << lit.Sum();
    EXPECT_LT(rim_b.Sum() + 60, lit.Sum()) << "rim " << rim_b.Sum() << " lit " << lit.Sum();
    EXPECT_NEAR(hole.Sum(), lit.Sum(), 12) << "the hole casts no shadow";

    // The same quad opaque shades the middle too.
    MaterialTool::ChangeRenderMode(&cut, BlendMode::Opaque);
    // The earlier lit reading still serves for comparison, because that place is outside the
    // shadow in both renders.
    Render(s);
    EXPECT_LT(At(kW / 2, kH / 2).Sum() + 60, lit.Sum());
}

TEST_F(OffscreenRenderTest, each_emitter_draws_all_its_particles_in_one_call) {
    TestWorld world;
    Scene& s = world.GetScene();
    Material ground;
    ground.shader = ShaderKind::Unlit;
    ground.color = {0.1f, 0.1f, 0.1f, 1};
    Thing(s, PrimitiveType::Plane, &ground, {0, 0, 0}, {40, 1, 40});
    LookDown(s, 10, 40);
    world.Frames(1);
    Render(s);
    // Counted before the emitters exist, so that the difference later is due to them alone.
    const int without = renderer_->Stats().draw_calls;
    const int dark = At(kW / 2, kH / 2).Sum();

    for (float x : {-1.f, 1.f}) {
        SceneObject* o = s.CreateObject("Puff");
        o->GetTransform().SetPosition({x, 1, 0});
        auto* e = o->AddComponent<ParticleEmitter>();
        // No steady emission, only a single burst of 500, which max_particles has just enough room
        // for. The long lifetime keeps the particles alive through the two frames.
        e->rate = 0;
        e->burst = 500;
        e->max_particles = 500;
        e->speed = 0.5f;
        e->spread = 180;
        e->lifetime = 10;
        // Equal start and end values keep size and colour independent of a particle's age.
        e->size_start = e->size_end = 0.6f;
        e->color_start = e->color_end = {1, 1, 1, 0.8f};
    }
    world.Frames(2);
    Render(s);
    EXPECT_EQ(renderer_->Stats().draw_calls, without + 2) << "1,000 particles of two emitters";
    // Sixteen pixels left of the centre is close to the emitter at x = -1.
    EXPECT_GT(At(kW / 2 - 16, kH / 2).Sum(), dark + 200) << "the particles show";
}

// The bar of tools/make_skinned_model.py with its root slid one unit along x and its tip turned
// 45 degrees about z, as half way through its "Bend": the picture shows it where the CPU
// reference of the skinning puts it, not where it stands at rest.
TEST_F(OffscreenRenderTest, a_skinned_mesh_is_drawn_where_its_joints_put_it) {
    TestWorld world;
    Scene& s = world.GetScene();
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/tests/engine/data/skinned_bar.gltf");
    std::stringstream bytes;
    bytes << in.rdbuf();
    Model model;
    std::string error;
    ASSERT_TRUE(model.Load("Models/skinned_bar.gltf", bytes.str(), nullptr, error)) << error;
    SceneObject* bar = s.CreateObject("Bar");
    bar->AddComponent<MeshFilter>()->model = &model;
    auto* skin = bar->AddComponent<SkinnedMeshRenderer>();
    Material red;
    red.shader = ShaderKind::Unlit;
    red.color = {1, 0, 0, 1};
    skin->materials = {&red};
    // The joints can be found as children of the bar as soon as the renderer component is added.
    // They are posed before the frame and the render, which must pick up the new pose.
    bar->Find("Root")->GetTransform().SetLocalPosition({1, 0, 0});
    bar->Find("Root/Tip")->GetTransform().SetLocalRotation(Math::Euler({0, 0, 45}));
    SceneObject* c = s.CreateObject("Camera");
    c->GetTransform().SetPosition({0.5f, 1.f, 5.f});
    c->GetTransform().LookAt({0.5f, 1.f, 0.f});
    auto* cam = c->AddComponent<Camera>();
    world.Frames(1);
    Render(s);
    // Projects a world point to a pixel: clip space, division by w, then scaling to the picture.
    // The y axis is flipped because it grows upwards there, while At counts rows from the top. A
    // point in the middle of the view, (0, 0), gives pixel (80, 60).
    auto pixel_of = [&](const Vec3& world_pos) {
        Vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * Vec4(world_pos, 1.f);
        Vec3 ndc = Vec3(clip) / clip.w;
        return std::pair<int, int>{int((ndc.x * 0.5f + 0.5f) * kW), int((1.f - (ndc.y * 0.5f + 0.5f)) * kH)};
    };
    Vec3 bent(0.f);
    // Averages eight skinned vertices, 12 to 19, to get a point inside the bent part and not on
    // its edge.
    for (size_t v = 12; v < 20; ++v) bent += skin->SkinnedPosition(0, v) / 8.f;  // the upper rings
    auto [bx, by] = pixel_of(bent);
    // The root's shift of one unit is included and the tip's turn is not, so this place is covered
    // only if the bend was ignored.
    auto [rx, ry] = pixel_of({1.f, 1.75f, 0.f});  // where the upper half stands unbent
    Pixel on = At(bx, by), off = At(rx, ry);
    EXPECT_GT(on.r, 200);
    EXPECT_LT(on.g + on.b, 40);
    EXPECT_FALSE(off.r > 200 && off.g + off.b < 40) << "the bar was drawn unbent";
}

// The character of tools/make_character.py mid-swing with the axe in its hand. With
// TARNWICK_SCREENSHOT_DIR set the picture is kept there as character_swing.png.
TEST_F(OffscreenRenderTest, the_character_swings_the_axe_it_holds) {
    RegisterGameTypes();
    TempDir overlay;
    // A minimal scene and a player template are written as an overlay before the world is created,
    // so both load by name next to the default content they refer to.
    overlay.Write("Scenes/Swing.json", R"({"$type": "Scene", "objects": [
        {"name": "Game", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
        {"name": "Sun", "rotation": [50, 150, 0], "components": [{"$type": "Light", "type": "Directional"}]},
        {"name": "Ground", "scale": [20, 1, 20], "components": [{"$type": "MeshFilter", "primitive": "Plane"},
            {"$type": "MeshRenderer", "materials": ["Materials/grass"]}]}]})");
    overlay.Write("Templates/SwingPlayer.json", R"({"$type": "Template", "name": "Player",
        "children": [{"template": "Templates/Character/Body", "name": "Body"}],
        "components": [{"$type": "PlayerCharacter"}, {"$type": "PlayerCharacterEquip"}, {"$type": "PlayerCharacterAnim"}]})");
    TestWorld world(TestWorld::DefaultContent(), {overlay.Path()});
    ASSERT_TRUE(world.LoadContent());
    // The player record is in place before the scene loads and the character is created, as
    // EquipItem works on it afterwards.
    PlayerData::player_data = std::make_shared<PlayerData>("player");
    PlayerData::player_data->FixData();
    ASSERT_TRUE(world.GetEngine().LoadScene("Swing"));
    Scene& s = world.GetScene();
    SceneObject* player = world.GetEngine().Content().Get<Template>("Templates/SwingPlayer")->Instantiate(
        s, {0, 0, 0}, Math::Euler({0, 30, 0}));
    PlayerData::Get()->EquipItem(ItemData::GetEquipIndex(EquipSlot::Hand), "axe", 10.f);
    // Two frames pass between equipping and attacking, so the axe is in the hand when the swing
    // begins.
    world.Frames(2);
    // Starts the swing directly through the animation component, with no target, so no real attack
    // is needed.
    player->GetComponent<PlayerCharacterAnim>()->OnAttack(nullptr, false);
    world.Seconds(0.5f);  // the axe high, about to come down at 0.7 s
    // The camera is added after the time has been advanced, and no frame runs before the render,
    // so the pose stays at half a second.
    SceneObject* c = s.CreateObject("Camera");
    c->GetTransform().SetPosition({0.66f, 1.6f, -3.54f});  // in front, on its right
    c->GetTransform().LookAt({0.f, 1.3f, 0.f});
    auto* cam = c->AddComponent<Camera>();
    cam->field_of_view = 50.f;
    Render(s);
    SceneObject* blade = s.FindObject("Blade");
    ASSERT_NE(blade, nullptr);
    // Projects the blade's position as the renderer would, to make sure that the camera really
    // shows the axe.
    Vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * Vec4(blade->GetTransform().Position(), 1.f);
    Vec3 ndc = Vec3(clip) / clip.w;
    const int x = int((ndc.x * 0.5f + 0.5f) * kW), y = int((1.f - (ndc.y * 0.5f + 0.5f)) * kH);
    ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << "the blade is out of the picture";
    EXPECT_GT(blade->GetTransform().Position().y, 1.7f) << "the axe is not raised";
    // Without the variable no file is written, and the checks above stand on their own.
    if (const char* dir = std::getenv("TARNWICK_SCREENSHOT_DIR")) {
        int w = 0, h = 0;
        auto px = renderer_->ReadPixels(w, h);
        std::string error;
        EXPECT_TRUE(Screenshot::WritePng(std::filesystem::path(dir) / "character_swing.png", w, h, px, error));
    }
    // The record is static and would otherwise be carried over into a later test.
    PlayerData::Unload();
}

}  // namespace
}  // namespace Tarnwick
