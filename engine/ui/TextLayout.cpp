/*
 * Turns UTF-8 text into positioned glyph quads in two stages. Shape parses the markup, picks a
 * font per character, finds directions with FriBidi and shapes runs with HarfBuzz, leaving widths
 * in em. Layouter then breaks, measures and places lines at a given size, so the best-fit search
 * in Font::Layout can try several sizes on one Shaping. Indices into cps tie the stages together:
 * paragraphs, runs, lines and colours share that numbering.
 */
#include "engine/ui/TextLayout.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/FontFallback.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RichText.h"

namespace Tarnwick {

namespace {

// One glyph out of the shaper, sizes in em.
struct Shaped {
    const Font* font = nullptr;
    uint32_t glyph = 0;
    uint32_t cluster = 0;  // index of its first character in the whole text
    float advance = 0.f;
    Vec2 offset{0.f};
    // A tab keeps an advance of 0 here, because its width depends on the pen position and comes
    // from TabAdvance.
    bool tab = false;
};

// Characters of one level, font and script, shaped together; glyphs in visual order.
struct Run {
    // Half-open range of indices into the whole text, not into the paragraph.
    uint32_t start = 0, end = 0;
    // Bidi embedding level; an odd one runs right to left.
    int level = 0;
    std::vector<Shaped> glyphs;
};

struct Paragraph {
    uint32_t start = 0, end = 0;
    int base_level = 0;
    std::vector<Run> runs;
};

// Everything about the text that does not depend on its size.
struct Shaping {
    std::vector<uint32_t> cps;
    std::vector<Color> colors;
    // In an "fi" ligature the f holds the whole width and the i holds 0, so the sum over both is
    // right.
    std::vector<float> advance;  // per character, em: the advance of the glyphs of its cluster
    std::vector<Paragraph> paragraphs;
    std::vector<Shaped> ellipsis;
    float ellipsis_width = 0.f;  // em
    float space_width = 0.3f;    // em, of the label's font
    int missing = 0;
};

struct Line {
    uint32_t paragraph = 0;
    uint32_t start = 0, end = 0;  // characters shown, trailing white space left out
    bool ellipsis = false;
};

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

// East Asian ideographs, kana, Hangul syllables and fullwidth forms, beside which a line may break
// without a space.
bool IsWide(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation a line must not start with.
bool NoBreakBefore(uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0x300D:
        case 0x300F: case 0xFF09: case 0x30FC: case '.': case ',': case '!': case '?': case ':': case ';':
        case ')':
            return true;
        default:
            return false;
    }
}

// Characters that take the font of the character before them rather than choosing their own.
bool FollowsPrevious(uint32_t c) {
    // Joiners and variation selectors act on the character before them, so they must reach the
    // shaper in the same run and therefore in the same font.
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK;
}

void ShapeRun(const Shaping& sh, const std::vector<uint32_t>& shaping_cps, const Paragraph& p, Run& run,
              const Font* font, hb_script_t script) {
    hb_buffer_t* buf = hb_buffer_create();
    const uint32_t* text = shaping_cps.data() + p.start;
    // The shaper gets the whole paragraph with the run as a range in it, so letters that join can
    // see their neighbours across a run's edge. Clusters therefore count from the paragraph's
    // start.
    hb_buffer_add_codepoints(buf, text, int(p.end - p.start), run.start - p.start, int(run.end - run.start));
    hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, script);
    // Direction and script are already set, so this fills in the language.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font->Shaper(), buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    float k = 1.f / float(font->UnitsPerEm());
    // HarfBuzz returns right-to-left glyphs in left-to-right visual order, which is why Visual
    // reorders runs but never the glyphs inside them.
    run.glyphs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Shaped g;
        g.font = font;
        g.glyph = info[i].codepoint;
        // The cluster is used as an index into the per-character arrays, so it is moved to
        // whole-text numbering and held inside the paragraph.
        g.cluster = p.start + std::min(info[i].cluster, p.end - p.start - 1);
        g.advance = float(pos[i].x_advance) * k;
        g.offset = Vec2(float(pos[i].x_offset), float(pos[i].y_offset)) * k;
        run.glyphs.push_back(g);
    }
    hb_buffer_destroy(buf);
    (void)sh;
}

// Shapes a short string as one left-to-right paragraph; its clusters index cps, not the label's
// text.
std::vector<Shaped> ShapeSimple(const std::vector<uint32_t>& cps, const Font* font) {
    Shaping sh;
    Paragraph p;
    p.start = 0;
    p.end = uint32_t(cps.size());
    Run run;
    run.start = 0;
    run.end = p.end;
    ShapeRun(sh, cps, p, run, font, HB_SCRIPT_COMMON);
    return run.glyphs;
}

Shaping Shape(const Font& primary, const std::string& utf8, const TextLayoutSettings& s) {
    Shaping sh;
    RichText rich = RichText::Parse(utf8, s.rich_text);
    sh.cps.reserve(rich.codepoints.size());
    // A carriage return is dropped together with its colour, so the two arrays stay parallel and
    // "\r\n" counts as one line break.
    for (size_t i = 0; i < rich.codepoints.size(); ++i)
        if (rich.codepoints[i] != '\r') {
            sh.cps.push_back(rich.codepoints[i]);
            sh.colors.push_back(rich.colors[i]);
        }
    size_t n = sh.cps.size();
    sh.advance.assign(n, 0.f);

    // The font of every character, and what the shaper is given for characters no font has.
    std::vector<const Font*> fonts(n, &primary);
    // A separate copy, so that U+FFFD can stand in for a missing character while line breaking
    // still sees the real one.
    std::vector<uint32_t> shaping_cps = sh.cps;
    const Font* replacement = FontFallback::For(0xFFFDu, &primary, s.pack, s.system_fonts);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = sh.cps[i];
        // Null at the start of a paragraph, so a fallback font does not carry over a newline.
        const Font* prev = i > 0 && sh.cps[i - 1] != '\n' ? fonts[i - 1] : nullptr;
        if (c == '\n' || c == '\t' || c < 0x20) {
            fonts[i] = prev ? prev : &primary;
            continue;
        }
        // Keeping a space in the font of the word before it avoids needless run changes inside
        // text drawn with a fallback font.
        if (prev && (FollowsPrevious(c) || (IsSpace(c) && prev->HasGlyph(c)))) {
            fonts[i] = prev;
            continue;
        }
        if (const Font* f = FontFallback::For(c, &primary, s.pack, s.system_fonts)) {
            // A mark with no usable font and no character before it falls through both branches:
            // it keeps the primary font and is not counted as missing.
            fonts[i] = f;
        } else if (!FollowsPrevious(c)) {
            ++sh.missing;
            shaping_cps[i] = 0xFFFDu;
            fonts[i] = replacement ? replacement : &primary;
        }
    }

    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    // The test is <= so that empty text still gives one paragraph and a trailing newline gives an
    // empty last one: "a\n" yields [0, 1) and [2, 2).
    for (uint32_t start = 0; start <= n;) {
        uint32_t end = start;
        while (end < n && sh.cps[end] != '\n') ++end;
        Paragraph p;
        p.start = start;
        p.end = end;
        uint32_t len = end - start;
        if (len > 0) {
            std::vector<FriBidiChar> str(sh.cps.begin() + start, sh.cps.begin() + end);
            std::vector<FriBidiCharType> types(len);
            std::vector<FriBidiBracketType> brackets(len);
            std::vector<FriBidiLevel> levels(len, 0);
            fribidi_get_bidi_types(str.data(), FriBidiStrIndex(len), types.data());
            fribidi_get_bracket_types(str.data(), FriBidiStrIndex(len), types.data(), brackets.data());
            // A neutral base lets FriBidi take the direction from the first strong character and
            // write the result back into base.
            FriBidiParType base = FRIBIDI_PAR_ON;
            // A return of 0 means failure; the paragraph is then treated as plain left to right.
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(len), &base,
                                                     levels.data()))
                std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
            p.base_level = base == FRIBIDI_PAR_RTL ? 1 : 0;

            // Scripts, with common characters (spaces, digits, punctuation) joining their neighbours.
            std::vector<hb_script_t> scripts(len, HB_SCRIPT_COMMON);
            hb_script_t last = HB_SCRIPT_INVALID;
            // The first pass hands each neutral character the script before it. Those at the start
            // have none and stay invalid until the backward pass gives them the script that
            // follows: the bracket in "(abc" becomes Latin, and a paragraph of digits alone ends
            // up common.
            for (uint32_t i = 0; i < len; ++i) {
                hb_script_t sc = hb_unicode_script(ufuncs, sh.cps[start + i]);
                if (sc == HB_SCRIPT_COMMON || sc == HB_SCRIPT_INHERITED || sc == HB_SCRIPT_UNKNOWN) sc = last;
                scripts[i] = sc;
                if (sc != HB_SCRIPT_INVALID) last = sc;
            }
            hb_script_t next = HB_SCRIPT_COMMON;
            for (uint32_t i = len; i-- > 0;) {
                if (scripts[i] == HB_SCRIPT_INVALID) scripts[i] = next;
                next = scripts[i];
            }

            // A shaping call takes one font, script and direction, so a run ends where any of them
            // changes. A tab is a run by itself: "ab\tcd" makes three.
            for (uint32_t a = 0; a < len;) {
                uint32_t b = a + 1;
                bool tab = sh.cps[start + a] == '\t';
                while (!tab && b < len && sh.cps[start + b] != '\t' && levels[b] == levels[a] &&
                       fonts[start + b] == fonts[start + a] && scripts[b] == scripts[a])
                    ++b;
                Run run;
                run.start = start + a;
                run.end = start + b;
                run.level = levels[a];
                if (tab) {
                    Shaped g;
                    g.font = fonts[start + a];
                    g.cluster = start + a;
                    g.tab = true;
                    run.glyphs.push_back(g);
                } else {
                    ShapeRun(sh, shaping_cps, p, run, fonts[start + a], scripts[a]);
                }
                for (const Shaped& g : run.glyphs) sh.advance[g.cluster] += g.advance;
                p.runs.push_back(std::move(run));
                a = b;
            }
        }
        sh.paragraphs.push_back(std::move(p));
        // Steps over the newline, which belongs to no paragraph and keeps an advance of 0.
        start = end + 1;
    }

    // If no font has the ellipsis character, three full stops of the primary font replace it.
    if (s.ellipsis) {
        if (const Font* f = FontFallback::For(0x2026u, &primary, s.pack, s.system_fonts))
            sh.ellipsis = ShapeSimple({0x2026u}, f);
        else
            sh.ellipsis = ShapeSimple({'.', '.', '.'}, &primary);
        for (const Shaped& g : sh.ellipsis) sh.ellipsis_width += g.advance;
    }
    if (primary.Shaper()) {
        std::vector<Shaped> space = ShapeSimple({' '}, &primary);
        if (!space.empty() && space[0].advance > 0.f) sh.space_width = space[0].advance;
    }
    return sh;
}

// Lines of the text at one size.
struct Lines {
    std::vector<Line> lines;
    bool forced_break = false;  // a word had to be cut to fit the width
};

// Holds references to the font, the shaping and the settings, so these must outlive it. The size
// is passed into each calculation and nothing is stored between calls.
class Layouter {
public:
    Layouter(const Font& primary, const Shaping& sh, const TextLayoutSettings& s, const UIRect& rect)
        : primary_(primary), sh_(sh), s_(s), rect_(rect) {
        // UnitMetrics gives ascent, descent (negative below the baseline) and line gap in font
        // units. A font size covers ascent to descent: with 1000 units per em, ascent 900 and
        // descent -300, size 24 gives an em of 24 * 1000 / 1200 = 20.
        Vec3 m = primary.UnitMetrics();
        line_units_ = m.x - m.y;
        em_per_line_ = float(primary.UnitsPerEm()) / line_units_;
    }

    float Em(float size) const { return size * em_per_line_; }
    float LineHeight(float size) const {
        Vec3 m = primary_.UnitMetrics();
        // With those metrics and a gap of 120, size 24 gives 1320 / 1200 * 24 = 26.4 before
        // line_spacing.
        return (m.x - m.y + m.z) / line_units_ * size * s_.line_spacing;
    }
    // The lower limit on tab_width keeps the stop above zero, since TabAdvance divides by it.
    float TabStop(float em) const { return std::max(s_.tab_width, 0.1f) * sh_.space_width * em; }
    float TabAdvance(float pen, float em) const {
        // Moves to the next stop, always past the current one: with stops every 10, a pen at 12
        // advances 8 and a pen at 10 advances 10. The small term makes a pen a rounding error
        // short of a stop count as on it.
        float stop = TabStop(em);
        return (std::floor(pen / stop + 1e-4f) + 1.f) * stop - pen;
    }

    // Width of characters [a, b) of a line starting at a, in local units.
    float Measure(uint32_t a, uint32_t b, float em) const {
        float pen = 0.f;
        // Tabs are measured from a pen of 0, so a has to be the start of a line for their widths
        // to be right.
        for (uint32_t i = a; i < b; ++i) pen += sh_.cps[i] == '\t' ? TabAdvance(pen, em) : sh_.advance[i] * em;
        return pen;
    }

    uint32_t TrimEnd(uint32_t a, uint32_t b) const {
        while (b > a && IsSpace(sh_.cps[b - 1])) --b;
        return b;
    }

    bool BreakBetween(uint32_t i, uint32_t end) const {  // between characters i and i + 1
        if (i + 1 >= end) return false;
        uint32_t c = sh_.cps[i], d = sh_.cps[i + 1];
        // A break comes after the last of several spaces, so they all stay with the line before,
        // where TrimEnd removes them. This test precedes NoBreakBefore, so punctuation after a
        // space may start a line.
        if (IsSpace(c) && !IsSpace(d)) return true;
        if (NoBreakBefore(d) || IsSpace(d)) return false;
        return IsWide(c) || IsWide(d) || c == '-' || c == 0x2014;
    }

    // Greedy line breaking: last_break is the latest index at which a new line could begin, and an
    // overflowing character sends the text back to it.
    Lines Break(float size) const {
        Lines out;
        float em = Em(size), max_width = rect_.Width();
        for (uint32_t pi = 0; pi < sh_.paragraphs.size(); ++pi) {
            const Paragraph& p = sh_.paragraphs[pi];
            uint32_t line_start = p.start, last_break = p.start;
            float pen = 0.f;
            for (uint32_t i = p.start; i < p.end; ++i) {
                uint32_t c = sh_.cps[i];
                float w = c == '\t' ? TabAdvance(pen, em) : sh_.advance[i] * em;
                // White space never starts a wrap and may hang over the edge. Requiring i >
                // line_start leaves at least one character on a line, so the loop advances even at
                // zero width.
                if (s_.wrap && !IsSpace(c) && i > line_start && pen + w > max_width + 1e-3f) {
                    // With all characters 10 wide and a width of 50, "aaa bbb" overflows at the
                    // second b; last_break is 4, so the first line is [0, 3) after trimming and
                    // the next starts at 4. With no break in the line, the word is cut at i.
                    uint32_t cut = last_break > line_start ? last_break : i;
                    if (cut == i && last_break <= line_start) out.forced_break = true;
                    out.lines.push_back({pi, line_start, TrimEnd(line_start, cut), false});
                    line_start = cut;
                    // The characters from the cut up to i have moved to the new line, so the pen
                    // is measured again from its start.
                    pen = Measure(line_start, i, em);
                    w = c == '\t' ? TabAdvance(pen, em) : sh_.advance[i] * em;
                }
                pen += w;
                if (BreakBetween(i, p.end)) last_break = i + 1;
            }
            // Added even for an empty paragraph, so blank lines keep their height.
            out.lines.push_back({pi, line_start, TrimEnd(line_start, p.end), false});
        }
        return out;
    }

    float TotalHeight(size_t lines, float size) const {
        Vec3 m = primary_.UnitMetrics();
        // The last line counts without gap or spacing: three lines of size 24 with a line height
        // of 26.4 take 2 * 26.4 + 24 = 76.8.
        return LineHeight(size) * float(lines - 1) + size * (m.x - m.y) / line_units_;
    }

    bool Fits(float size) const {
        Lines l = Break(size);
        // A size that cuts a word counts as too large, so best fit shrinks the text rather than
        // split it.
        if (l.forced_break || TotalHeight(l.lines.size(), size) > rect_.Height() + 1e-3f) return false;
        float em = Em(size);
        for (const Line& line : l.lines)
            if (Measure(line.start, line.end, em) > rect_.Width() + 1e-3f) return false;
        return true;
    }

    // The glyphs of a line in visual order.
    std::vector<std::pair<const Shaped*, int>> Visual(const Line& line) const {
        const Paragraph& p = sh_.paragraphs[line.paragraph];
        struct Piece {
            int level;
            std::vector<const Shaped*> glyphs;
        };
        std::vector<Piece> pieces;
        for (const Run& run : p.runs) {
            // A run can span several lines, so glyphs are picked by whether their cluster lies in
            // this line.
            if (run.end <= line.start || run.start >= line.end) continue;
            Piece piece{run.level, {}};
            for (const Shaped& g : run.glyphs)
                if (g.cluster >= line.start && g.cluster < line.end) piece.glyphs.push_back(&g);
            if (!piece.glyphs.empty()) pieces.push_back(std::move(piece));
        }
        // Added at the logical end with the paragraph's own level, so the reordering below puts it
        // at the left end of a right-to-left line.
        if (line.ellipsis) {
            Piece piece{p.base_level, {}};
            for (const Shaped& g : sh_.ellipsis) piece.glyphs.push_back(&g);
            pieces.push_back(std::move(piece));
        }
        // Reverse every sequence at or above each level, from the highest to the lowest odd one.
        int highest = 0, lowest_odd = 1000;
        for (const Piece& pc : pieces) {
            highest = std::max(highest, pc.level);
            if (pc.level & 1) lowest_odd = std::min(lowest_odd, pc.level);
        }
        // In a right-to-left paragraph with pieces A, B, C of levels 1, 2, 1, level 2 turns B
        // alone and level 1 turns all three, giving C, B, A. If no level is odd, lowest_odd stays
        // at 1000 and nothing moves.
        for (int level = highest; level >= lowest_odd && level > 0; --level) {
            for (size_t i = 0; i < pieces.size();) {
                if (pieces[i].level < level) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < pieces.size() && pieces[j].level >= level) ++j;
                std::reverse(pieces.begin() + long(i), pieces.begin() + long(j));
                i = j;
            }
        }
        std::vector<std::pair<const Shaped*, int>> out;
        for (const Piece& pc : pieces)
            for (const Shaped* g : pc.glyphs) out.push_back({g, pc.level});
        return out;
    }

    // Cuts the line so that it and the ellipsis fit the width.
    void Ellipsize(Line& line, float em) const {
        // Room may be negative in a narrow rectangle; the line then loses all its characters and
        // shows the ellipsis alone.
        float room = rect_.Width() - sh_.ellipsis_width * em;
        while (line.end > line.start && Measure(line.start, line.end, em) > room + 1e-3f) --line.end;
        line.end = TrimEnd(line.start, line.end);
        line.ellipsis = true;
    }

    TextLayout Place(float size) const {
        TextLayout out;
        out.font_size = size;
        out.missing = sh_.missing;
        out.atlas = &GlyphAtlas::Shared();
        out.rtl_paragraph = !sh_.paragraphs.empty() && (sh_.paragraphs[0].base_level & 1);
        float em = Em(size), max_width = rect_.Width();
        Vec3 m = primary_.UnitMetrics();
        float ascent = m.x / line_units_ * size, descent = m.y / line_units_ * size;
        out.line_height = LineHeight(size);

        Lines broken = Break(size);
        std::vector<Line>& lines = broken.lines;
        if (s_.ellipsis && !lines.empty()) {
            // Starts at 1, so the first line is shown even if it is too tall. With the heights
            // above, a rectangle 60 high keeps two lines (50.4) and drops the third (76.8).
            size_t fit = 1;
            while (fit < lines.size() && TotalHeight(fit + 1, size) <= rect_.Height() + 1e-3f) ++fit;
            if (fit < lines.size()) {
                lines.resize(fit);
                // The last kept line gets the ellipsis even when its own text fits, because lines
                // after it were dropped.
                Ellipsize(lines.back(), em);
                out.truncated = true;
            }
            // Handles lines that are still too wide, as happens with wrapping off, and skips one
            // that already has its ellipsis.
            for (Line& line : lines)
                if (!line.ellipsis && Measure(line.start, line.end, em) > max_width + 1e-3f) {
                    Ellipsize(line, em);
                    out.truncated = true;
                }
        }

        // Relies on TextAnchor listing left, centre, right within upper, middle, lower: value 5 is
        // column 2, row 1, the middle right.
        int col = int(s_.alignment) % 3, row = int(s_.alignment) / 3;
        float total = TotalHeight(lines.size(), size);
        float top = row == 0 ? rect_.max.y : row == 1 ? rect_.Center().y + total * 0.5f : rect_.min.y + total;
        // Inverted limits, so the first line's min and max replace them.
        out.bounds = {Vec2(1e30f), Vec2(-1e30f)};
        GlyphAtlas& atlas = *out.atlas;
        for (size_t li = 0; li < lines.size(); ++li) {
            auto glyphs = Visual(lines[li]);
            float width = 0.f;
            // Summed in visual order like the pen below, because tab widths depend on what stands
            // to their left.
            for (auto& [g, level] : glyphs) width += g->tab ? TabAdvance(width, em) : g->advance * em;
            out.line_widths.push_back(width);
            float baseline = top - ascent - out.line_height * float(li);
            float x0 = col == 0 ? rect_.min.x : col == 1 ? rect_.Center().x - width * 0.5f : rect_.max.x - width;
            out.bounds.min = glm::min(out.bounds.min, Vec2(x0, baseline + descent));
            out.bounds.max = glm::max(out.bounds.max, Vec2(x0 + width, baseline + ascent));
            float pen = 0.f;
            for (auto& [g, level] : glyphs) {
                ++out.glyph_count;
                if (g->tab) {
                    pen += TabAdvance(pen, em);
                    continue;
                }
                GlyphAtlas::Entry e = atlas.Find(*g->font, g->glyph);
                // A glyph without a visible picture adds no quad but still moves the pen.
                if (e.visible) {
                    GlyphQuad q;
                    // The shaper's offset and the picture's offset are both in em, so they are
                    // added before scaling.
                    q.min = Vec2(x0 + pen, baseline) + (g->offset + e.offset) * em;
                    q.max = q.min + e.size * em;
                    q.uv_min = e.uv_min;
                    q.uv_max = e.uv_max;
                    q.font = g->font;
                    q.glyph = g->glyph;
                    q.source = g->cluster;
                    q.rtl = (level & 1) != 0;
                    q.color = g->cluster < sh_.colors.size() ? sh_.colors[g->cluster] : Color::White();
                    out.quads.push_back(q);
                }
                pen += g->advance * em;
            }
        }
        // Text that shows nothing gets an empty box at the rectangle's minimum corner instead of
        // one a line high.
        if (out.quads.empty() && out.line_widths.size() <= 1 && (out.line_widths.empty() || out.line_widths[0] == 0.f))
            out.bounds = {rect_.min, rect_.min};
        return out;
    }

private:
    const Font& primary_;
    const Shaping& sh_;
    const TextLayoutSettings& s_;
    UIRect rect_;
    float line_units_ = 1.f;
    float em_per_line_ = 1.f;
};

}  // namespace

TextLayout Font::Layout(const std::string& utf8, const UIRect& rect, const TextLayoutSettings& s) const {
    if (!Shaper()) return {};
    Shaping sh = Shape(*this, utf8, s);
    Layouter lay(*this, sh, s, rect);
    // The lower limit keeps the size, and with it the em used as tab divisor, above zero.
    float size = std::max(s.font_size, 0.01f);
    if (s.best_fit && !lay.Fits(size)) {
        float lo = std::clamp(s.min_size, 0.01f, size), hi = size;
        if (lay.Fits(lo)) {
            // Bisection in which lo always fits and hi does not. From 10 to 32 the gap of 22 falls
            // below 0.05 after nine halvings; ten is the limit.
            for (int i = 0; i < 10 && hi - lo > 0.05f; ++i) {
                float mid = (lo + hi) * 0.5f;
                (lay.Fits(mid) ? lo : hi) = mid;
            }
        }
        // If even the smallest size does not fit, it is used anyway, and Place shortens the text
        // when ellipsis is set.
        size = lo;
    }
    return lay.Place(size);
}

}  // namespace Tarnwick
