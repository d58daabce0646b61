/*
 * Checks the shapes and text that the UI turns into meshes. The image tests build a mesh in a
 * known rectangle and measure its area and extent, so they depend on what is covered and not on
 * how it is split into triangles. The text tests lay strings out with a real font, then compare
 * line widths, glyph counts and bounds with the box. One of them follows a label through to the
 * glyph atlas, and the last loads fonts from a temporary content folder. Tests that need an
 * installed font skip themselves when it is absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/content/Template.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"

namespace Tarnwick {
namespace {

// Adds up half the cross product of two edges of each triangle. The triangle (0,0), (50,0),
// (50,100) gives 0.5 * (50 * 100 - 50 * 0) = 2500, and two of those make the 5000 of the first
// fill case. Overlapping triangles count twice and flipped ones subtract, so either shifts the
// total. An empty mesh gives 0.
float Area(const UIMesh& m) {
    float a = 0.f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec2 p0 = m.vertices[m.indices[i]].position, p1 = m.vertices[m.indices[i + 1]].position,
             p2 = m.vertices[m.indices[i + 2]].position;
        a += 0.5f * ((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y));
    }
    return a;  // signed: positive when every triangle winds counter-clockwise
}

UIRect Bounds(const UIMesh& m) {
    // Starts inside out so that the first vertex replaces both corners. A mesh without vertices
    // returns this inverted box, so callers must know that something was drawn.
    UIRect b{Vec2(1e30f), Vec2(-1e30f)};
    for (auto& v : m.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// Width and height differ so that swapped axes show up in the results. The y axis points up: 0 is
// the bottom edge and 100 the top.
const UIRect kRect{{0.f, 0.f}, {200.f, 100.f}};

// What origin means depends on the method: 0 and 1 are left and right for Horizontal, bottom and
// top for Vertical, while for Radial360 0 starts at the bottom and 2 at the top.
struct FillCase {
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    UIRect expected_bounds;
    float expected_area;
};

class FilledImages : public ::testing::TestWithParam<FillCase> {};

TEST_P(FilledImages, cover_the_filled_part_of_the_rectangle) {
    FillCase c = GetParam();
    UIMesh mesh;
    UIShapes::Filled(mesh, kRect, SpriteFrame{}, Color::White(), c.method, c.origin, c.amount, c.clockwise);
    EXPECT_NEAR(Area(mesh), c.expected_area, 0.5f);
    // An empty fill has no extent to compare, so the case with amount 0 leaves its expected_bounds
    // unread.
    if (c.expected_area > 0.f) {
        UIRect b = Bounds(mesh);
        EXPECT_NEAR(b.min.x, c.expected_bounds.min.x, 1e-3f);
        EXPECT_NEAR(b.min.y, c.expected_bounds.min.y, 1e-3f);
        EXPECT_NEAR(b.max.x, c.expected_bounds.max.x, 1e-3f);
        EXPECT_NEAR(b.max.y, c.expected_bounds.max.y, 1e-3f);
    }
}

// The radial amount is a share of the rectangle, not a true angle. An eighth from the top reaches
// the corner (200,100), though that lies about 63 degrees round from the centre of a 200 by 100
// box, not 45. The triangle (100,50), (100,100), (200,100) has area 0.5 * 100 * 50 = 2500. Its
// bounds equal those of the full quarter, so only the area tells the two cases apart.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImages,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0, 0.25f, true, {{0, 0}, {50, 100}}, 5000.f},
                      FillCase{FillMethod::Horizontal, 1, 0.25f, true, {{150, 0}, {200, 100}}, 5000.f},
                      FillCase{FillMethod::Vertical, 0, 0.5f, true, {{0, 0}, {200, 50}}, 10000.f},
                      FillCase{FillMethod::Vertical, 1, 0.3f, true, {{0, 70}, {200, 100}}, 6000.f},
                      FillCase{FillMethod::Horizontal, 0, 0.f, true, {}, 0.f},
                      FillCase{
                          FillMethod::Horizontal, 0, 1.7f, true, {{0, 0}, {200, 100}}, 20000.f},  // clamped
                      // Radial from the top: a quarter clockwise is the top-right quarter, an eighth the
                      // triangle up to the corner; counter-clockwise goes the other way.
                      FillCase{FillMethod::Radial360, 2, 0.25f, true, {{100, 50}, {200, 100}}, 5000.f},
                      FillCase{FillMethod::Radial360, 2, 0.125f, true, {{100, 50}, {200, 100}}, 2500.f},
                      FillCase{FillMethod::Radial360, 2, 0.25f, false, {{0, 50}, {100, 100}}, 5000.f},
                      FillCase{FillMethod::Radial360, 0, 0.5f, true, {{0, 0}, {100, 100}}, 10000.f},
                      FillCase{FillMethod::Radial360, 2, 0.75f, true, {{0, 0}, {200, 100}}, 15000.f},
                      FillCase{FillMethod::Radial360, 2, 1.f, false, {{0, 0}, {200, 100}}, 20000.f}));

TEST(SlicedImages, keep_their_corners_and_shrink_them_when_the_rectangle_is_too_small) {
    SpriteFrame f;
    f.pixel_size = Vec2(64.f);
    // 16 of 64 pixels puts the inner edge of each border a quarter of the way into the texture,
    // hence the 0.25 below.
    f.border = Vec4(16.f, 16.f, 16.f, 16.f);
    UIMesh mesh;
    UIShapes::Sliced(mesh, kRect, f, Color::White(), true);
    // Three by three cells, each with two triangles of three indices. Passing false as the last
    // argument leaves out the middle cell, which gives the 8 further down.
    EXPECT_EQ(mesh.indices.size(), 9u * 6u);
    // The bottom-left corner cell keeps its 16 units and the corner quarter of the texture.
    EXPECT_EQ(mesh.vertices[2].position, Vec2(16.f, 16.f));
    EXPECT_NEAR(mesh.vertices[2].uv.x, 0.25f, 1e-6f);
    EXPECT_NEAR(Area(mesh), 20000.f, 1e-2f);

    mesh.Clear();
    UIShapes::Sliced(mesh, kRect, f, Color::White(), false);
    EXPECT_EQ(mesh.indices.size(), 8u * 6u);

    mesh.Clear();
    // Two borders of 16 want 32 units but only 20 are there, so the corners have to shrink across
    // the width.
    UIShapes::Sliced(mesh, UIRect{{0, 0}, {20, 100}}, f, Color::White(), true);
    UIRect b = Bounds(mesh);
    EXPECT_NEAR(b.max.x, 20.f, 1e-4f);  // never wider than the rectangle
    EXPECT_NEAR(Area(mesh), 2000.f, 1e-2f);
}

// A broken sequence yields one U+FFFD for each rejected byte, not one for the whole sequence, and
// decoding resumes at the next byte. That is why the three surrogate bytes give three replacements
// and the 'x' after 0xFF survives.
TEST(Utf8, decodes_valid_text_and_replaces_broken_sequences) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x8D\x93", {0x1F353}},
        {"\xE2\x82", {0xFFFD, 0xFFFD}},              // truncated at the end
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
        {"\xFFx", {0xFFFD, 'x'}},
    };
    for (auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.bytes;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        // A skip in SetUp keeps the test body from running, so the tests can use font without
        // checking it for null.
        if (!font) GTEST_SKIP() << "no system font";
    }
    TextLayout Lay(const std::string& text, TextAnchor a, bool wrap = true, UIRect rect = kRect) {
        TextLayoutSettings s;
        s.font_size = 20.f;
        s.alignment = a;
        s.wrap = wrap;
        return font->Layout(text, rect, s);
    }
    const Font* font = nullptr;
};

TEST_F(TextLayoutTest, alignment_places_the_line_at_the_left_centre_or_right_and_top_middle_or_bottom) {
    TextLayout left = Lay("Wood", TextAnchor::UpperLeft);
    TextLayout right = Lay("Wood", TextAnchor::LowerRight);
    TextLayout mid = Lay("Wood", TextAnchor::MiddleCenter);
    ASSERT_EQ(left.quads.size(), 4u);
    EXPECT_NEAR(left.bounds.min.x, 0.f, 1e-3f);
    EXPECT_NEAR(left.bounds.max.y, 100.f, 1e-3f);
    EXPECT_NEAR(right.bounds.max.x, 200.f, 1e-3f);
    EXPECT_NEAR(right.bounds.min.y, 0.f, 1e-3f);
    EXPECT_NEAR(mid.bounds.Center().x, 100.f, 1e-3f);
    // The vertical centre gets a tolerance of a whole unit, far looser than the horizontal one.
    EXPECT_NEAR(mid.bounds.Center().y, 50.f, 1.f);
    EXPECT_GT(left.line_widths[0], 20.f);
    // Every glyph has a rasterised cell in the atlas.
    for (auto& q : left.quads) {
        EXPECT_GT(q.max.x, q.min.x);
        EXPECT_GT(q.uv_max.x, q.uv_min.x);
    }
}

TEST_F(TextLayoutTest, long_text_wraps_at_spaces_and_newlines_start_lines) {
    std::string text = "Wooden stick and a sharp stone make an axe";
    TextLayout wrapped = Lay(text, TextAnchor::UpperLeft, true);
    TextLayout single = Lay(text, TextAnchor::UpperLeft, false);
    EXPECT_GT(wrapped.line_widths.size(), 1u);
    EXPECT_EQ(single.line_widths.size(), 1u);
    for (float w : wrapped.line_widths) EXPECT_LE(w, 200.f + 1e-3f);
    // Proves that the text really is too long for the box, without which the wrapping checks above
    // would mean little.
    EXPECT_GT(single.line_widths[0], 200.f);
    // Wrapping keeps every visible glyph.
    EXPECT_EQ(wrapped.quads.size(), single.quads.size());
    // The empty line between the two newlines counts too: a, b, nothing, c.
    EXPECT_EQ(Lay("a\nb\n\nc", TextAnchor::UpperLeft).line_widths.size(), 4u);
    // A word longer than the line is broken rather than lost.
    TextLayout narrow = Lay("Mmmmmmmmmmmmmmmm", TextAnchor::UpperLeft, true, UIRect{{0, 0}, {40, 100}});
    EXPECT_EQ(narrow.quads.size(), 16u);
    for (float w : narrow.line_widths) EXPECT_LE(w, 40.f + 1e-3f);
}

TEST_F(TextLayoutTest, a_text_label_builds_glyph_quads_that_sample_the_shared_distance_field_atlas) {
    TestWorld world;
    UITestKit ui(world.GetScene());
    RectTransform* r = ui.MakeRect("label", nullptr, Vec2(0.f), Vec2(300.f, 60.f));
    Text* label = r->GetSceneObject().AddComponent<Text>();
    label->text = "OK \xE2\x9C\x93";
    UIMesh mesh;
    label->BuildMesh(mesh, r->Rect(), label->DrawColor(), UIDrawContext{2.f});
    ASSERT_EQ(mesh.batches.size(), 1u);
    EXPECT_EQ(mesh.batches[0].kind, UITextureKind::Glyphs);
    auto* atlas = static_cast<const GlyphAtlas*>(mesh.batches[0].texture);
    EXPECT_EQ(atlas, &GlyphAtlas::Shared());  // one atlas whatever the size on screen
    // The space draws nothing, so "OK", a space and the check mark make three quads of six
    // indices.
    EXPECT_EQ(mesh.indices.size(), 3u * 6u);
    // Distance fields: inside the glyph of "O" the middle of its stroke is past the edge (128).
    const GlyphQuad& o = label->Layout(r->Rect()).quads[0];
    int inside = 0;
    int x0 = int(o.uv_min.x * atlas->Width()), x1 = int(o.uv_max.x * atlas->Width());
    // The v coordinate runs against the quad's y, so uv_max.y gives the first atlas row and
    // uv_min.y the last. Swapping them would leave the loop with no rows to visit.
    int y0 = int(o.uv_max.y * atlas->Height()), y1 = int(o.uv_min.y * atlas->Height());
    // Counts only texels above 140, a little beyond the edge value, so those lying right on the
    // outline are not taken for the inside of the stroke.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inside += atlas->Pixels()[size_t(y) * atlas->Width() + x] > 140;
    EXPECT_GT(inside, 50);
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(FontContent, a_label_can_name_a_font_file_of_the_pack_and_a_broken_one_is_an_error) {
    const std::filesystem::path system_font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!std::filesystem::exists(system_font)) GTEST_SKIP() << "no DejaVu fonts";
    TempDir content;
    std::filesystem::create_directories(content.Path() / "Fonts");
    std::filesystem::copy_file(system_font, content.Path() / "Fonts/mono.ttf");
    content.Write("Fonts/broken.ttf", "not a font at all, just some words");
    content.Write("UI/Label.json", R"({ "$type": "Template", "components": [
        { "$type": "Canvas" }, { "$type": "Text", "text": "iiii", "font": "Fonts/mono" } ] })");
    TestWorld world(content.Path());
    // Loading reports failure because of the one broken font, yet the good font and the template
    // are still available from the store afterwards.
    EXPECT_FALSE(world.LoadContent());
    auto& errors = world.GetEngine().Content().Errors();
    // Must stop the test on a mismatch, since the next line indexes the first error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.ttf"), std::string::npos) << errors[0];
    auto* mono = world.GetEngine().Content().Get<Font>("Fonts/mono");
    ASSERT_TRUE(mono);
    auto* tmpl = world.GetEngine().Content().Get<Template>("UI/Label");
    ASSERT_TRUE(tmpl);
    Text* label = tmpl->Instantiate(world.GetScene())->GetComponent<Text>();
    ASSERT_TRUE(label);
    // The label names its font by path without the extension, and that has to resolve to the very
    // object held by the content store.
    EXPECT_EQ(label->UsedFont(), mono);
    // A monospaced font gives "iiii" the width of "MMMM"; the default proportional one does not.
    UIRect wide{{0, 0}, {1000, 100}};
    // At 1000 units wide neither string should wrap, so the first line's width is that of the
    // whole text. The label is laid out again after its text changes, so the second width must
    // come from the new string.
    float mono_i = label->Layout(wide).line_widths[0];
    label->text = "MMMM";
    float mono_m = label->Layout(wide).line_widths[0];
    EXPECT_NEAR(mono_i, mono_m, 0.5f);
}

}  // namespace
}  // namespace Tarnwick
