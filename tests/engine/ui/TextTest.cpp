#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/Template.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontFallback.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"

namespace Tarnwick {
namespace {

const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> TinyFont() {
    return ReadFile(std::filesystem::path(TARNWICK_SOURCE_DIR) / "fuzz/font_corpus/tiny.ttf");
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
// Offset of a table of a font file (its record's index in `record`).
size_t Table(const std::vector<uint8_t>& b, const char* tag, size_t* record = nullptr) {
    int count = (b[4] << 8) | b[5];
    for (int i = 0; i < count; ++i) {
        size_t rec = 12 + size_t(i) * 16;
        if (std::memcmp(&b[rec], tag, 4) == 0) {
            if (record) *record = rec;
            return U32(b, rec + 8);
        }
    }
    return 0;
}

TextLayout Lay(const Font& font, const std::string& text, UIRect rect = {{0, 0}, {2000, 100}},
               TextLayoutSettings s = {}) {
    if (s.font_size == 32.f) s.font_size = 20.f;
    return font.Layout(text, rect, s);
}

// Every script we ship text for: each string laid out and drawn, no replacement glyph, the
// right number of glyphs and the right direction.
TEST(TextScripts, each_script_is_shaped_ordered_and_drawn_without_replacement_glyphs) {
    const Font* font = Font::Default();
    if (!font) GTEST_SKIP() << "no system font";
    bool cjk = std::filesystem::exists(kCjkFont);
    struct Case {
        const char* name;
        std::string text;
        size_t glyphs;
        bool rtl;
        bool needs_cjk;
    } cases[] = {
        {"Latin with accents", "Café crème", 9, false, false},
        {"combining accent", "Ame\xCC\x81lie", 6, false, false},  // U+0301 placed over the e
        {"Greek", "Ελληνικά", 8, false, false},
        {"Cyrillic", "Русский", 7, false, false},
        {"Hebrew", "עברית", 5, true, false},
        {"Arabic", "العربية", 7, true, false},
        {"CJK", "日本語", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_cjk && !cjk) continue;
        TextLayout l = Lay(*font, c.text);
        EXPECT_EQ(l.missing, 0);
        EXPECT_EQ(l.quads.size(), c.glyphs);
        EXPECT_EQ(l.rtl_paragraph, c.rtl);
        for (const GlyphQuad& q : l.quads) {
            EXPECT_EQ(q.rtl, c.rtl);
            EXPECT_NE(q.glyph, 0u);  // never the missing-glyph box
            EXPECT_GT(q.max.x, q.min.x);
        }
        // Visual order: characters later in the text sit further right, or further left in
        // right-to-left scripts; a combining mark sits over its letter.
        for (size_t i = 1; i < l.quads.size(); ++i) {
            if (c.text.find("\xCC\x81") != std::string::npos && l.quads[i].source == 3) {
                float mid = (l.quads[i].min.x + l.quads[i].max.x) * 0.5f;
                EXPECT_GT(mid, l.quads[i - 1].min.x);
                EXPECT_LT(mid, l.quads[i - 1].max.x);
                EXPECT_GT(l.quads[i].min.y, l.quads[i - 1].min.y);
                continue;
            }
            bool later = l.quads[i].source > l.quads[i - 1].source;
            EXPECT_EQ(later, !c.rtl) << i;
        }
        // Drawn: each glyph's picture has inked pixels in the shared atlas.
        const GlyphAtlas& atlas = *l.atlas;
        for (const GlyphQuad& q : l.quads) {
            int x0 = int(q.uv_min.x * atlas.Width()), x1 = int(q.uv_max.x * atlas.Width());
            int y0 = int(q.uv_max.y * atlas.Height()), y1 = int(q.uv_min.y * atlas.Height());
            int inked = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) inked += atlas.Pixels()[size_t(y) * atlas.Width() + x] > 128;
            EXPECT_GT(inked, 0);
        }
    }
    if (!cjk) std::cout << "no CJK font installed: the CJK case was left out\n";
}

TEST(TextScripts, arabic_letters_join_and_a_hebrew_word_inside_latin_text_reads_right_to_left) {
    const Font* font = Font::Default();
    if (!font) GTEST_SKIP() << "no system font";
    // The same letter takes another (joined) form between two others.
    TextLayout alone = Lay(*font, "\xD8\xA8");                   // ب
    TextLayout three = Lay(*font, "\xD8\xA8\xD8\xA8\xD8\xA8");   // ببب
    ASSERT_EQ(alone.quads.size(), 1u);
    ASSERT_EQ(three.quads.size(), 3u);
    EXPECT_NE(three.quads[1].glyph, alone.quads[0].glyph);
    EXPECT_NE(three.quads[0].glyph, three.quads[1].glyph);

    // "ab עברית cd": the Latin runs keep their order at the ends, the Hebrew word is reversed.
    TextLayout mixed = Lay(*font, "ab \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA cd");
    ASSERT_EQ(mixed.quads.size(), 9u);
    EXPECT_FALSE(mixed.rtl_paragraph);
    std::vector<uint32_t> order;
    for (auto& q : mixed.quads) order.push_back(q.source);
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 7, 6, 5, 4, 3, 9, 10}));

    // A right-to-left paragraph starts at the right edge of a left-aligned... right-aligned box.
    TextLayoutSettings s;
    s.font_size = 20.f;
    s.alignment = TextAnchor::UpperRight;
    TextLayout hebrew = font->Layout("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12", {{0, 0}, {400, 50}}, s);
    EXPECT_TRUE(hebrew.rtl_paragraph);
    // The number keeps its own left-to-right order and stands left of the word.
    ASSERT_EQ(hebrew.quads.size(), 6u);
    EXPECT_EQ(hebrew.quads[0].source, 5u);
    EXPECT_EQ(hebrew.quads[1].source, 6u);
    EXPECT_NEAR(hebrew.bounds.max.x, 400.f, 1e-3f);
}

TEST(TextFonts, broken_bytes_are_refused_with_a_message) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {{}, "too short"},
        {std::vector<uint8_t>(40, 0x41), "not a TrueType"},
        {{0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0}, "not a TrueType"},
    };
    for (auto& c : cases) {
        Font font;
        std::string error;
        EXPECT_FALSE(font.Load(c.bytes, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Fonts made to hurt: each is refused with a reason, or loads and lays out and draws.
TEST(TextFonts, crafted_fonts_are_refused_or_drawn_without_a_fault) {
    std::vector<uint8_t> tiny = TinyFont();
    ASSERT_GT(tiny.size(), 100u);
    size_t glyf = Table(tiny, "glyf"), loca = Table(tiny, "loca"), maxp = Table(tiny, "maxp"),
           hhea = Table(tiny, "hhea"), head = Table(tiny, "head"), cmap = Table(tiny, "cmap");
    ASSERT_TRUE(glyf && loca && maxp && hhea && head && cmap);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> craft;
    } cases[] = {
        {"intact", [](auto&) {}},
        {"a glyph far outside its em",
         [&](auto& b) {
             size_t a = glyf + 2u * ((b[loca + 4] << 8) | b[loca + 5]);  // glyph 2, 'A'
             PutU16(b, a + 6, 32000);                                    // xMax
             PutU16(b, a + 10 + 2 + 3 + 2, 32000);                       // second x delta
         }},
        {"glyph offsets past the glyph table", [&](auto& b) { PutU16(b, loca + 6, 0xFFFF); }},
        {"far more glyphs than metrics", [&](auto& b) { PutU16(b, maxp + 4, 0xFFFF); }},
        {"no horizontal metrics", [&](auto& b) { PutU16(b, hhea + 34, 0); }},
        {"no line height", [&](auto& b) {
             PutU16(b, hhea + 4, 0);
             PutU16(b, hhea + 6, 0);
         }},
        {"zero units per em", [&](auto& b) { PutU16(b, head + 18, 0); }},
        {"characters mapped to glyphs that do not exist",
         [&](auto& b) {
             for (size_t at = cmap + 12 + 14; at + 2 < b.size() && at < cmap + 200; at += 2) PutU16(b, at, 0x7777);
         }},
        {"cut in half", [&](auto& b) { b.resize(b.size() / 2); }},
        {"a table checksum that is stale", [&](auto& b) { b[16] ^= 0xFF; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = tiny;
        c.craft(bytes);
        Font font;
        std::string error;
        if (!font.Load(bytes, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        TextLayoutSettings s;
        s.system_fonts = false;
        s.best_fit = true;
        s.ellipsis = true;
        TextLayout l = font.Layout("AO \xD7\x90\xD8\xA7 AAAA OOOO", {{0, 0}, {100, 30}}, s);
        for (const GlyphQuad& q : l.quads) {
            EXPECT_LE(q.max.x - q.min.x, 1000.f);
            EXPECT_GE(q.uv_max.x, q.uv_min.x);
        }
    }
    // A stale checksum is no reason to refuse a font (FreeType does not trust them anyway).
    std::vector<uint8_t> stale = tiny;
    stale[16] ^= 0xFF;
    Font font;
    std::string error;
    EXPECT_TRUE(font.Load(stale, error)) << error;
}

TEST(TextFonts, a_label_falls_back_to_the_packs_fonts_then_the_system_and_reads_ttc_collections) {
    const std::filesystem::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!std::filesystem::exists(mono)) GTEST_SKIP() << "no DejaVu fonts";
    TempDir content;
    std::filesystem::create_directories(content.Path() / "Fonts");
    {
        std::ofstream out(content.Path() / "Fonts/tiny.ttf", std::ios::binary);
        auto bytes = TinyFont();
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::copy_file(mono, content.Path() / "Fonts/mono.ttf");
    bool cjk = std::filesystem::exists(kCjkFont);
    if (cjk) std::filesystem::copy_file(kCjkFont, content.Path() / "Fonts/wqy.ttc");
    TestWorld world(content.Path());
    ASSERT_TRUE(world.LoadContent());
    const ContentStore& store = world.GetEngine().Content();
    const Font* tiny = store.Get<Font>("Fonts/tiny");
    const Font* pack_mono = store.Get<Font>("Fonts/mono");
    ASSERT_TRUE(tiny && pack_mono);
    TextLayoutSettings s;
    s.pack = &store;
    // 'A' from the label's font, 'x' from the pack's other font.
    TextLayout l = tiny->Layout("Ax", {{0, 0}, {500, 50}}, s);
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_EQ(l.quads[0].font, tiny);
    EXPECT_EQ(l.quads[1].font, pack_mono);
    EXPECT_EQ(l.missing, 0);
    if (!cjk) return;
    const Font* collection = store.Get<Font>("Fonts/wqy");
    ASSERT_TRUE(collection);
    EXPECT_TRUE(collection->HasGlyph(0x65E5));
    // Without the pack, the system's fonts (found by fontconfig) supply the ideographs.
    s.pack = nullptr;
    TextLayout sys = tiny->Layout("A\xE6\x97\xA5", {{0, 0}, {500, 50}}, s);
    ASSERT_EQ(sys.quads.size(), 2u);
    EXPECT_EQ(sys.missing, 0);
    EXPECT_EQ(sys.quads[1].font, FontFallback::System(0x65E5));
    // Without the system either, the character is missing and shows as U+FFFD.
    s.system_fonts = false;
    TextLayout none = tiny->Layout("A\xE6\x97\xA5", {{0, 0}, {500, 50}}, s);
    EXPECT_EQ(none.missing, 1);
}

class TextFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        if (!font) GTEST_SKIP() << "no system font";
    }
    const Font* font = nullptr;
};

TEST_F(TextFeatures, best_fit_shrinks_until_the_text_fits_and_never_below_min_size) {
    std::string text = "Wooden stick and a sharp stone make a stone axe for chopping";
    UIRect box{{0, 0}, {200, 60}};
    TextLayoutSettings s;
    s.font_size = 40.f;
    TextLayout big = font->Layout(text, box, s);
    EXPECT_GT(big.line_height * float(big.line_widths.size()), 60.f);  // overflows as asked
    s.best_fit = true;
    s.min_size = 8.f;
    TextLayout fit = font->Layout(text, box, s);
    EXPECT_LT(fit.font_size, 40.f);
    EXPECT_GE(fit.font_size, 8.f);
    EXPECT_GE(fit.bounds.min.y, -1e-3f);
    for (float w : fit.line_widths) EXPECT_LE(w, 200.f + 1e-3f);
    EXPECT_EQ(fit.quads.size(), big.quads.size());
    s.min_size = 30.f;
    EXPECT_NEAR(font->Layout(text, box, s).font_size, 30.f, 1e-3f);
    // Text that fits keeps its size.
    EXPECT_NEAR(font->Layout("Axe", box, s).font_size, 40.f, 1e-3f);
}

TEST_F(TextFeatures, an_ellipsis_ends_text_cut_at_the_width_or_at_the_last_line_that_fits) {
    TextLayoutSettings s;
    s.font_size = 20.f;
    s.ellipsis = true;
    s.wrap = false;
    TextLayout one = font->Layout("Wooden stick and a sharp stone", {{0, 0}, {120, 40}}, s);
    EXPECT_TRUE(one.truncated);
    ASSERT_EQ(one.line_widths.size(), 1u);
    EXPECT_LE(one.line_widths[0], 120.f + 1e-3f);
    EXPECT_GT(one.line_widths[0], 80.f);
    EXPECT_TRUE(font->HasGlyph(0x2026));
    GlyphQuad last = one.quads.back();
    s.ellipsis = false;
    EXPECT_EQ(font->Layout("\xE2\x80\xA6", {{0, 0}, {120, 40}}, s).quads[0].glyph, last.glyph);
    // Wrapped text in a box two lines high: two lines, the second ending in the ellipsis.
    s.ellipsis = true;
    s.wrap = true;
    TextLayout two = font->Layout("one two three four five six seven eight nine ten", {{0, 0}, {100, 50}}, s);
    EXPECT_TRUE(two.truncated);
    EXPECT_EQ(two.line_widths.size(), 2u);
    EXPECT_EQ(two.quads.back().glyph, last.glyph);
    // Text that fits is left alone.
    EXPECT_FALSE(font->Layout("one", {{0, 0}, {100, 50}}, s).truncated);
}

TEST_F(TextFeatures, colour_tags_colour_their_text_and_malformed_tags_stay_as_text) {
    struct Case {
        std::string text;
        std::string plain;
    } cases[] = {
        {"<color=#ff0000>3</color> wood", "3 wood"},
        {"<color=red>a<color=#00ff0080>b</color>c</color>", "abc"},
        {"<color=#zz0000>x</color>", "<color=#zz0000>x</color>"},
        {"a < b > c", "a < b > c"},
        {"</color>x", "</color>x"},
        {"<color=#ff0000>open", "open"},
    };
    for (auto& c : cases) {
        RichText r = RichText::Parse(c.text, true);
        EXPECT_EQ(r.codepoints, DecodeUtf8(c.plain)) << c.text;
    }
    RichText nested = RichText::Parse(cases[1].text, true);
    EXPECT_EQ(nested.colors[0], (Color{1, 0, 0, 1}));
    EXPECT_NEAR(nested.colors[1].g, 1.f, 1e-6f);
    EXPECT_NEAR(nested.colors[1].a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(nested.colors[2], (Color{1, 0, 0, 1}));

    // A label: the missing cost in red, the rest in the label's colour.
    TestWorld world;
    UITestKit ui(world.GetScene());
    RectTransform* r = ui.MakeRect("cost", nullptr, Vec2(0.f), Vec2(300.f, 60.f));
    Text* label = r->GetSceneObject().AddComponent<Text>();
    label->text = "Wood <color=#ff0000>0/3</color>";
    UIMesh mesh;
    label->BuildMesh(mesh, r->Rect(), Color{0.f, 1.f, 1.f, 1.f}, UIDrawContext{});
    ASSERT_EQ(mesh.vertices.size(), 7u * 4u);
    EXPECT_EQ(mesh.vertices[0].color, (Color{0, 1, 1, 1}));
    EXPECT_EQ(mesh.vertices[4 * 4].color, (Color{0, 0, 0, 1}));  // red x cyan
    label->rich_text = false;
    mesh.Clear();
    label->BuildMesh(mesh, r->Rect(), Color::White(), UIDrawContext{});
    EXPECT_GT(mesh.vertices.size(), 7u * 4u);  // the tags show as text
}

TEST_F(TextFeatures, a_tab_advances_to_the_next_tab_stop_and_draws_nothing) {
    TextLayoutSettings s;
    s.font_size = 20.f;
    float stop = 4.f * (font->Layout(" b", {{0, 0}, {500, 50}}, s).quads[0].min.x -
                        font->Layout("b", {{0, 0}, {500, 50}}, s).quads[0].min.x);
    ASSERT_GT(stop, 0.f);
    TextLayout b = font->Layout("b", {{0, 0}, {500, 50}}, s);
    for (std::string prefix : {"", "a", "abc", "abcdefgh"}) {
        SCOPED_TRACE(prefix);
        TextLayout l = font->Layout(prefix + "\tb", {{0, 0}, {500, 50}}, s);
        EXPECT_EQ(l.quads.size(), prefix.size() + 1);  // nothing drawn for the tab
        // The glyph after the tab starts at the first stop past the text before it.
        float x = l.quads.back().min.x - b.quads[0].min.x;
        float before = prefix.empty() ? 0.f : font->Layout(prefix, {{0, 0}, {500, 50}}, s).line_widths[0];
        float stops = x / stop;
        EXPECT_NEAR(stops, std::round(stops), 1e-3f);
        EXPECT_GT(x, before);
        EXPECT_LE(x, before + stop + 1e-3f);
    }
}

TEST_F(TextFeatures, a_world_label_seen_at_many_sizes_uses_the_same_glyphs_of_the_one_atlas) {
    TestWorld world;
    UITestKit ui(world.GetScene());
    RectTransform* r = ui.MakeRect("label", nullptr, Vec2(0.f), Vec2(300.f, 60.f));
    Text* label = r->GetSceneObject().AddComponent<Text>();
    label->text = "Campfire";
    UIMesh mesh;
    label->BuildMesh(mesh, r->Rect(), Color::White(), UIDrawContext{1.f});
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    size_t glyphs = atlas.GlyphCount();
    uint64_t version = atlas.Version();
    std::vector<UIVertex> first = mesh.vertices;
    for (float ppu = 0.05f; ppu < 40.f; ppu *= 1.3f) {
        mesh.Clear();
        label->BuildMesh(mesh, r->Rect(), Color::White(), UIDrawContext{ppu});
        ASSERT_EQ(mesh.vertices.size(), first.size());
    }
    EXPECT_EQ(atlas.GlyphCount(), glyphs);
    EXPECT_EQ(atlas.Version(), version);  // nothing new was rendered
}

TEST_F(TextFeatures, the_atlas_evicts_the_least_recently_used_glyphs_and_keeps_this_frames) {
    GlyphAtlas atlas(2 * GlyphAtlas::kCell);  // 32 cells
    int capacity = atlas.CellRows() * (GlyphAtlas::kWidth / GlyphAtlas::kCell);
    ASSERT_EQ(capacity, 32);
    // Frames of 20 distinct glyphs each, well past the capacity: old ones make room.
    uint32_t next = 36;  // DejaVu's glyphs from here on have outlines
    for (int frame = 0; frame < 5; ++frame) {
        atlas.NextFrame();
        std::vector<std::pair<uint32_t, GlyphAtlas::Entry>> seen;
        for (int i = 0; i < 20; ++i, ++next) {
            GlyphAtlas::Entry e = atlas.Find(*font, next);
            if (e.visible) seen.push_back({next, e});
        }
        // Every glyph of this frame is still where it was put.
        for (auto& [g, e] : seen) {
            GlyphAtlas::Entry again = atlas.Find(*font, g);
            EXPECT_EQ(again.uv_min, e.uv_min);
        }
    }
    EXPECT_GT(atlas.Evictions(), 0);
    EXPECT_EQ(atlas.CellRows() * (GlyphAtlas::kWidth / GlyphAtlas::kCell), capacity);  // no growth needed
    EXPECT_LE(atlas.Pixels().size(), size_t(GlyphAtlas::kWidth) * GlyphAtlas::kMaxHeight);
    // A frame that needs most of the cells makes the atlas grow before the next one.
    atlas.NextFrame();
    for (int i = 0; i < capacity * 7 / 8; ++i) atlas.Find(*font, 36 + uint32_t(i));
    atlas.NextFrame();
    EXPECT_GT(atlas.CellRows() * (GlyphAtlas::kWidth / GlyphAtlas::kCell), capacity);
}

TEST_F(TextFeatures, a_rect_mask_clips_what_its_children_draw_to_its_rectangle) {
    TestWorld world;
    UITestKit ui(world.GetScene(), 1000, 1000);
    ui.canvas->scale_mode = CanvasScaleMode::ConstantPixelSize;
    RectTransform* box = ui.MakeRect("box", nullptr, Vec2(0.f), Vec2(100.f, 100.f));
    box->GetSceneObject().AddComponent<RectMask>();
    Image* big = ui.MakeImage("big", &box->GetSceneObject(), Vec2(50.f, 0.f), Vec2(200.f, 50.f));
    big->color = Color{1.f, 0.f, 0.f, 1.f};
    RectTransform* lr = ui.MakeRect("label", &box->GetSceneObject(), Vec2(0.f), Vec2(400.f, 100.f));
    Text* label = lr->GetSceneObject().AddComponent<Text>();
    label->text = "A long line of text that spills";
    label->wrap = false;
    label->raycast_target = false;
    UIDrawList list;
    list.Build(world.GetScene());
    ASSERT_GT(list.vertices.size(), 4u);
    // In pixels the box spans 450..550 both ways; clip space is -0.1..0.1.
    for (const UIDrawVertex& v : list.vertices) {
        Vec2 p = Vec2(v.clip) / v.clip.w;
        EXPECT_GE(p.x, -0.1f - 1e-4f);
        EXPECT_LE(p.x, 0.1f + 1e-4f);
        EXPECT_GE(p.y, -0.1f - 1e-4f);
        EXPECT_LE(p.y, 0.1f + 1e-4f);
    }
    // The image (-50..150 by -25..25 in the box) keeps the part inside: 100 by 50 pixels.
    float area = 0.f;
    const UIDrawCommand& c = list.commands[0];
    for (uint32_t i = c.first_index; i + 2 < c.first_index + c.index_count; i += 3) {
        Vec2 a = Vec2(list.vertices[list.indices[i]].clip), b = Vec2(list.vertices[list.indices[i + 1]].clip),
             d = Vec2(list.vertices[list.indices[i + 2]].clip);
        area += 0.5f * std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
    }
    EXPECT_NEAR(area, 0.2f * 0.1f, 1e-4f);
    // The pointer hits the image only inside the mask (box pixels 450..550).
    EXPECT_EQ(ui.Events().Raycast(Vec2(540.f, 500.f)), &big->GetSceneObject());
    EXPECT_NE(ui.Events().Raycast(Vec2(600.f, 500.f)), &big->GetSceneObject());
    // Off, it draws the whole image again.
    box->GetSceneObject().GetComponent<RectMask>()->SetEnabled(false);
    list.Build(world.GetScene());
    float widest = 0.f;
    for (const UIDrawVertex& v : list.vertices) widest = std::max(widest, v.clip.x / v.clip.w);
    EXPECT_GT(widest, 0.2f);
    // Removed, it clips nothing either, and a mask added in play clips at once.
    RectMask* mask = box->GetSceneObject().GetComponent<RectMask>();
    mask->SetEnabled(true);
    world.GetScene().DestroyNow(mask);
    EXPECT_EQ(ui.Events().Raycast(Vec2(600.f, 500.f)), &big->GetSceneObject());
    box->GetSceneObject().AddComponent<RectMask>();
    EXPECT_NE(ui.Events().Raycast(Vec2(600.f, 500.f)), &big->GetSceneObject());
}

}  // namespace
}  // namespace Tarnwick
