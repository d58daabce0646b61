#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/Template.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#include "support/OffscreenContext.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"
#include "ui/ReadPanel.h"

namespace Tarnwick {
namespace {

constexpr int kW = 320, kH = 180;

// One offscreen GL context (Mesa's software renderer) for the suite.
class UIScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_ = std::make_unique<OffscreenContext>(kW, kH); }
    static void TearDownTestSuite() { gl_.reset(); }
    void SetUp() override { ASSERT_TRUE(gl_->ok) << "no offscreen GL 3.3 context: " << gl_->error; }

    struct Pixel {
        int r, g, b;
    };
    void Render(Scene& scene, const std::string& png) {
        gl_->renderer.Clear(Color{0.1f, 0.1f, 0.1f, 1.f}, kW, kH);
        gl_->ui.Render(scene, kW, kH);
        int w = 0, h = 0;
        pixels_ = gl_->renderer.ReadPixels(w, h);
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

    static inline std::unique_ptr<OffscreenContext> gl_;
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
    gl_->renderer.Clear(Color{0.3f, 0.5f, 0.3f, 1.f}, kW * 2, kH * 2);
    gl_->ui.Render(world.GetScene(), kW * 2, kH * 2);
    int w = 0, h = 0;
    std::vector<uint8_t> px = gl_->renderer.ReadPixels(w, h);
    ASSERT_EQ(w, kW * 2);
    std::string error;
    EXPECT_TRUE(
        Screenshot::WritePng(std::string(TARNWICK_BINARY_DIR) + "/ui_read_panel.png", w, h, px, error));
    EXPECT_GE(gl_->ui.DrawCalls(), 2);  // sprites and glyphs

    // On a portrait phone the box takes its portrait size.
    UIScreen::SetSize(270, 600);
    gl_->renderer.Clear(Color{0.3f, 0.5f, 0.3f, 1.f}, 270, 600);
    gl_->ui.Render(world.GetScene(), 270, 600);
    px = gl_->renderer.ReadPixels(w, h);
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

// One label in six scripts (CJK where a CJK font is installed), with an outlined and
// shadowed label under it; the picture is build/test/ui_text_scripts.png.
TEST_F(UIScreenshotTest, a_label_in_six_scripts_draws_every_glyph) {
    constexpr int W = 640, H = 200;
    TestWorld world;
    UITestKit ui(world.GetScene(), W, H);
    ui.canvas->scale_mode = CanvasScaleMode::ConstantPixelSize;
    RectTransform* r = ui.MakeRect("scripts", nullptr, Vec2(0.f, 40.f), Vec2(620.f, 60.f));
    Text* label = r->GetSceneObject().AddComponent<Text>();
    label->text = "Café — Ελληνικά — Русский — עברית — العربية — 日本語";
    label->font_size = 26.f;
    label->alignment = TextAnchor::MiddleCenter;
    RectTransform* r2 = ui.MakeRect("outlined", nullptr, Vec2(0.f, -50.f), Vec2(620.f, 60.f));
    Text* outlined = r2->GetSceneObject().AddComponent<Text>();
    outlined->text = "Wood <color=#ff4040>0/3</color>\tStone 2/2";
    outlined->font_size = 40.f;
    outlined->alignment = TextAnchor::MiddleCenter;
    outlined->outline_width = 2.f;
    outlined->outline_color = Color{0.1f, 0.2f, 0.9f, 1.f};
    outlined->shadow_offset = Vec2(4.f, -4.f);
    outlined->shadow_color = Color{0.f, 0.f, 0.f, 1.f};

    gl_->renderer.Clear(Color{0.35f, 0.35f, 0.35f, 1.f}, W, H);
    gl_->ui.Render(world.GetScene(), W, H);
    int w = 0, h = 0;
    std::vector<uint8_t> px = gl_->renderer.ReadPixels(w, h);
    ASSERT_EQ(w, W);
    std::string error;
    EXPECT_TRUE(Screenshot::WritePng(std::string(TARNWICK_BINARY_DIR) + "/ui_text_scripts.png", w, h, px, error));
    auto at = [&](int x, int y) {  // from the bottom-left
        const uint8_t* p = &px[(size_t(H - 1 - y) * W + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    TextLayout layout = label->Layout(r->Rect());
    EXPECT_EQ(layout.missing, 0);
    bool cjk = std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    if (cjk) {
        EXPECT_EQ(layout.line_widths.size(), 1u);
    }
    // Every glyph's box has white pixels: canvas (0, 40) is the rectangle's centre, at pixel
    // (320, 140).
    for (const GlyphQuad& q : layout.quads) {
        int bright = 0;
        for (int y = int(q.min.y) + 140; y < int(q.max.y) + 140; ++y)
            for (int x = int(q.min.x) + 320; x < int(q.max.x) + 320; ++x)
                if (x >= 0 && x < W && y >= 0 && y < H) {
                    Pixel p = at(x, y);
                    bright += p.r > 200 && p.g > 200 && p.b > 200;
                }
        EXPECT_GT(bright, 0) << "glyph of character " << q.source;
    }
    // The outline is blue around white glyphs, the shadow dark below right, the cost red.
    int blue = 0, dark = 0, red = 0;
    for (int y = 20; y < 90; ++y)
        for (int x = 0; x < W; ++x) {
            Pixel p = at(x, y);
            blue += p.b > 180 && p.r < 90;
            dark += p.r < 30 && p.g < 30 && p.b < 30;
            red += p.r > 200 && p.g < 110 && p.b < 110;
        }
    EXPECT_GT(blue, 100);
    EXPECT_GT(dark, 100);
    EXPECT_GT(red, 50);
}

}  // namespace
}  // namespace Tarnwick
