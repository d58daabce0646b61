// Pictures of the effects as the player sees them, rendered offscreen with the interface over
// the 3D frame. Each test compares two renders (effect there and not there) so that it fails
// when the effect does not draw. With TARNWICK_SCREENSHOT_DIR set the pictures are kept there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ItemData.h"
#include "engine/platform/Screen.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"
#include "fx/ChestAnim.h"
#include "fx/GrassCircle.h"
#include "fx/GrassMesh.h"
#include "fx/ItemFXScene.h"
#include "support/OffscreenContext.h"
#include "fx/ItemTakeFX.h"
#include "game/TheCamera.h"

namespace Tarnwick {
namespace {

constexpr int kW = 640, kH = 360;

class ItemFXScreenshotTest : public ItemFXTest {
protected:
    static void SetUpTestSuite() { gl_ = std::make_unique<OffscreenContext>(kW, kH); }
    static void TearDownTestSuite() { gl_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(gl_->ok) << "no offscreen GL 3.3 context: " << gl_->error;
        width = kW;
        height = kH;
        ItemFXTest::SetUp();
    }

    // The scene through its game camera (TheCamera's, else the first) with the interface over it.
    static std::vector<uint8_t> Render(Scene& scene) {
        Screen::SetSize(kW, kH);
        Camera* cam = TheCamera::GetCamera();
        if (!cam) cam = scene.FindComponent<Camera>();
        EXPECT_NE(cam, nullptr);
        if (!cam) return {};
        gl_->renderer.Render(scene.GetSystem<RenderWorld>(), *cam, kW, kH);
        gl_->ui.Render(scene, kW, kH);
        int w = 0, h = 0;
        return gl_->renderer.ReadPixels(w, h);
    }
    static void Keep(const std::vector<uint8_t>& px, const char* name) {
        const char* dir = std::getenv("TARNWICK_SCREENSHOT_DIR");
        if (!dir) return;
        std::string error;
        EXPECT_TRUE(Screenshot::WritePng(std::filesystem::path(dir) / name, kW, kH, px, error)) << error;
    }
    // Pixels that differ clearly between two pictures.
    static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
        return n;
    }
    // Looks at the fire and the boxes from behind the character, or from the side at box A
    // with the box low in the picture, clear of the storage panel.
    void Frame(bool box = false) {
        Transform& c = cam->GetTransform();
        c.SetPosition(box ? Vec3(-4.2f, 2.2f, 2.4f) : Vec3(0.f, 3.2f, 4.5f));
        c.LookAt(box ? Vec3(-1.5f, 1.5f, 0.f) : Vec3(0.f, 0.6f, 0.f));
    }

    static inline std::unique_ptr<OffscreenContext> gl_;
};

TEST_F(ItemFXScreenshotTest, a_taken_item_shows_on_its_way_to_the_inventory_bar) {
    Frame();
    PlayerData::Get()->AddItemAt("wood", 1, 3, 0.f);
    world->Seconds(0.15f);
    const auto before = Render(S());
    ASSERT_NE(ItemTakeFX::DoTakeFX(fire->GetPosition() + Vec3(0, 0.6f, 0), ItemData::Get("wood"), 1), nullptr);
    world->Seconds(0.4f);
    const auto flying = Render(S());
    Keep(flying, "item_take_flying.png");
    EXPECT_GT(Changed(before, flying), 150) << "no flying icon in the picture";
}

TEST_F(ItemFXScreenshotTest, a_marker_shows_over_the_fire_while_wood_is_selected) {
    Frame();
    world->Frames(2);
    const auto plain = Render(S());
    SelectWood();
    world->Frames(3);
    const auto marked = Render(S());
    Keep(marked, "merge_marker_fire.png");
    EXPECT_GT(Changed(plain, marked), 400) << "no marker in the picture";
}

TEST_F(ItemFXScreenshotTest, the_box_lid_stands_open_while_its_panel_shows) {
    Frame(true);
    world->Frames(2);
    const auto closed = Render(S());
    StorageBar::Get()->ShowStorage("boxA", 6);
    world->Seconds(1.f);
    const auto open = Render(S());
    Keep(open, "chest_open_panel.png");
    EXPECT_GT(Changed(closed, open), 400) << "neither lid nor panel changed the picture";
    ChestAnim* a = S().FindObject("BoxA")->GetComponent<ChestAnim>();
    EXPECT_GT(Math::Angle(a->chest_lid->GetTransform().LocalRotation(), a->start_rot), 80.f);
}

TEST_F(ItemFXScreenshotTest, the_first_scene_shows_its_grass_beside_the_paths) {
    world.reset();
    PlayerData::Unload();
    TestWorld meadow(TestWorld::DefaultContent());
    ASSERT_TRUE(meadow.LoadContent());
    PlayerData::player_data = std::make_shared<PlayerData>("player");
    PlayerData::player_data->FixData();
    Input::SetScreenSize(kW, kH);
    ASSERT_TRUE(meadow.GetEngine().LoadScene("Meadow"));
    meadow.Seconds(1.f);
    const auto with = Render(meadow.GetScene());
    Keep(with, "meadow_grass.png");
    int patches = 0;
    for (Component* c : meadow.GetScene().FindComponents<Component>())
        if (dynamic_cast<GrassMesh*>(c) || dynamic_cast<GrassCircle*>(c)) {
            if (auto* r = c->GetComponent<MeshRenderer>()) r->SetEnabled(false);
            ++patches;
        }
    ASSERT_GT(patches, 0);
    const auto without = Render(meadow.GetScene());
    EXPECT_GT(Changed(with, without), 1000) << "the grass does not show from the game camera";
}

}  // namespace
}  // namespace Tarnwick
