#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/Template.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIRenderer.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"
#include "ui/ReadPanel.h"

namespace Tarnwick {
namespace {

constexpr int kW = 320, kH = 180;

// One offscreen GL context (Mesa's software renderer) for the suite.
class UIScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = new Window();
        renderer_ = new GLRenderer();
        ui_ = new UIRenderer();
        std::string error;
        ok_ = window_->Open("test", kW, kH, false, error) && renderer_->Init(error) && ui_->Init(error);
        error_ = error;
    }
    static void TearDownTestSuite() {
        delete ui_;
        delete renderer_;
        delete window_;
    }
    void SetUp() override { ASSERT_TRUE(ok_) << "no offscreen GL 3.3 context: " << error_; }

    struct Pixel {
        int r, g, b;
    };
    void Render(Scene& scene, const std::string& png) {
        renderer_->Clear(Color{0.1f, 0.1f, 0.1f, 1.f}, kW, kH);
        ui_->Render(scene, kW, kH);
        int w = 0, h = 0;
        pixels_ = renderer_->ReadPixels(w, h);
        ASSERT_EQ(w, kW);
        std::string error;
        EXPECT_TRUE(Screenshot::WritePng(std::string(TARNWICK_BINARY_DIR) + "/" + png, w, h, pixels_, error));
    }
    // From the bottom-left, as canvas pixels count.
    Pixel At(int x, int y) const {
        size_t i = (size_t(kH - 1 - y) * kW + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    int CountBright(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Pixel p = At(x, y); p.r > 200 && p.g > 200 && p.b > 200) ++n;
        return n;
    }

    static inline Window* window_ = nullptr;
    static inline GLRenderer* renderer_ = nullptr;
    static inline UIRenderer* ui_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string error_;
    std::vector<uint8_t> pixels_;
};

TEST_F(UIScreenshotTest, a_panel_with_a_text_label_and_an_image_shows_both) {
    TestWorld world;
    UITestKit ui(world.GetScene(), kW, kH);
    ui.canvas->scale_mode = CanvasScaleMode::ConstantPixelSize;
    // A blue panel on the left half, a red picture inside it, a white label on the right.
    Image* panel = ui.MakeImage("panel", nullptr, Vec2(-80.f, 0.f), Vec2(140.f, 160.f));
    panel->color = Color{0.1f, 0.2f, 0.8f, 1.f};
    Texture red;
    red.SetPixels(2, 2, {220, 30, 30, 255, 220, 30, 30, 255, 220, 30, 30, 255, 220, 30, 30, 255});
    Sprite sprite;
    sprite.texture = &red;
    Image* picture = ui.MakeImage("picture", &panel->GetSceneObject(), Vec2(0.f, 30.f), Vec2(80.f, 60.f));
    picture->sprite = &sprite;
    RectTransform* label_rect = ui.MakeRect("label", nullptr, Vec2(80.f, 0.f), Vec2(150.f, 60.f));
    Text* label = label_rect->GetSceneObject().AddComponent<Text>();
    label->text = "Hello";
    label->font_size = 40.f;
    label->alignment = TextAnchor::MiddleCenter;
    // A half-transparent group over the panel's lower part: blended, not opaque.
    Image* veil = ui.MakeImage("veil", &panel->GetSceneObject(), Vec2(0.f, -50.f), Vec2(140.f, 40.f));
    veil->color = Color::White();
    veil->GetSceneObject().AddComponent<CanvasGroup>()->alpha = 0.5f;

    Render(world.GetScene(), "ui_panel.png");
    // Picture centre: canvas (-80, 30) = pixel (80, 120).
    Pixel p = At(80, 120);
    EXPECT_GT(p.r, 180);
    EXPECT_LT(p.g, 60);
    // Panel outside the picture.
    Pixel q = At(80, 75);
    EXPECT_LT(q.r, 60);
    EXPECT_GT(q.b, 150);
    // Veil: half white over blue.
    Pixel v = At(80, 40);
    EXPECT_NEAR(v.r, (0.1f * 255 + 255) / 2, 20);
    EXPECT_NEAR(v.b, (0.8f * 255 + 255) / 2, 20);
    // The label's glyphs are white pixels inside its rectangle, none outside the text's line.
    EXPECT_GT(CountBright(160 + 5, 60, 320 - 5, 120), 150);
    EXPECT_EQ(CountBright(170, 0, 320, 50), 0);
    // The dark background elsewhere.
    Pixel bg = At(300, 170);
    EXPECT_LT(bg.r + bg.g + bg.b, 100);
}

TEST_F(UIScreenshotTest, the_read_panel_from_content_draws_its_title_text_and_button) {
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    UITestKit ui(world.GetScene(), kW * 2, kH * 2);
    auto* tmpl = world.GetEngine().Content().Get<Template>("UI/ReadPanel");
    ASSERT_TRUE(tmpl);
    tmpl->Instantiate(world.GetScene(), ui.Root());
    ReadPanel::Get()->ShowPanel("Old note", "Dig under the big oak, three steps north.");
    world.Seconds(0.6f);
    renderer_->Clear(Color{0.3f, 0.5f, 0.3f, 1.f}, kW * 2, kH * 2);
    ui_->Render(world.GetScene(), kW * 2, kH * 2);
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer_->ReadPixels(w, h);
    ASSERT_EQ(w, kW * 2);
    std::string error;
    EXPECT_TRUE(
        Screenshot::WritePng(std::string(TARNWICK_BINARY_DIR) + "/ui_read_panel.png", w, h, px, error));
    EXPECT_GE(ui_->DrawCalls(), 2);  // sprites and glyphs

    // On a portrait phone the box takes its portrait size.
    UIScreen::SetSize(270, 600);
    renderer_->Clear(Color{0.3f, 0.5f, 0.3f, 1.f}, 270, 600);
    ui_->Render(world.GetScene(), 270, 600);
    px = renderer_->ReadPixels(w, h);
    ASSERT_EQ(h, 600);
    EXPECT_TRUE(Screenshot::WritePng(std::string(TARNWICK_BINARY_DIR) + "/ui_read_panel_portrait.png", w, h,
                                     px, error));
    // The box (860 x 900 canvas units at about 0.28 pixels per unit) is dark at its centre and
    // ends about 126 pixels above it.
    auto dark = [&](int x, int y_from_top) {
        const uint8_t* p = &px[(size_t(y_from_top) * w + x) * 4];
        return p[0] + p[1] + p[2] < 150;
    };
    EXPECT_TRUE(dark(135, 300));
    EXPECT_TRUE(dark(135, 300 - 100));
    EXPECT_FALSE(dark(135, 300 - 140));
}

}  // namespace
}  // namespace Tarnwick
