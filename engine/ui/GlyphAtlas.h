#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

class Font;

// One texture of signed-distance glyphs shared by every font, label and canvas. A glyph is
// rendered once at one size and drawn sharp at any size, so a world label seen from a moving
// camera needs nothing new. Fixed-size cells let the least recently used glyph give its place
// to a new one; glyphs used in the current frame are kept.
class GlyphAtlas {
public:
    static constexpr int kCell = 64;       // pixels, square
    static constexpr int kEmPixels = 40;   // glyphs are rendered at this many pixels per em
    static constexpr int kSpread = 6;      // pixels of distance each side of the outline
    static constexpr int kWidth = 1024;    // 16 cells a row
    static constexpr int kMaxHeight = 4096;

    struct Entry {
        bool visible = false;   // false: nothing to draw (spaces, glyphs without outline)
        Vec2 uv_min{0.f}, uv_max{0.f};  // uv_min.y is the glyph's bottom row
        Vec2 offset{0.f};       // bottom-left of the picture from the pen, in em, y up
        Vec2 size{0.f};         // in em
        float spread_em = 0.f;  // the distance that 0 .. 1 of the texture spans, in em
    };

    // The atlas of this run.
    static GlyphAtlas& Shared();

    // The glyph's place, rendering it on first use; marks it used in this frame.
    Entry Find(const Font& font, uint32_t glyph);
    // Starts a frame: glyphs of earlier frames may now be evicted. Grows the texture between
    // frames when the last one needed most of it.
    void NextFrame();

    int Width() const { return kWidth; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    uint64_t Version() const { return version_; }  // bumped whenever pixels change
    // Rows of cells changed after version `since` (for uploading only those).
    uint64_t CellRowVersion(int row) const { return row_versions_[size_t(row)]; }
    int CellRows() const { return height_ / kCell; }
    int Evictions() const { return evictions_; }
    size_t GlyphCount() const { return index_.size(); }

    // height: the texture's first height in pixels (a multiple of kCell), growing to kMaxHeight.
    explicit GlyphAtlas(int height = 1024);

private:
    struct Key {
        uint64_t font;
        uint32_t glyph;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.font * 0x9E3779B97F4A7C15ull ^ k.glyph); }
    };
    struct Slot {
        Key key{};
        int cell = -1;  // -1: nothing drawn
        Vec2 offset{0.f}, size{0.f};
        float spread_em = 0.f;
        Vec2 pixels{0.f};  // picture size in pixels
        int prev = -1, next = -1;  // least recently used list of drawn slots
        uint64_t frame = 0;
    };
    static constexpr size_t kMaxBlank = 4096;
    int TakeCell();
    void DropBlank();
    void Touch(int slot);
    void Unlink(int slot);
    Entry ToEntry(const Slot& s) const;

    std::vector<uint8_t> pixels_;
    int height_ = 1024;
    std::vector<uint64_t> row_versions_;
    uint64_t version_ = 1;
    uint64_t frame_ = 1;
    std::vector<Slot> slots_;
    std::vector<int> free_slots_;
    std::vector<int> cell_owner_;  // slot of each cell, -1 free
    std::vector<int> free_cells_;
    std::unordered_map<Key, int, KeyHash> index_;
    int lru_head_ = -1, lru_tail_ = -1;  // head: most recent
    int used_this_frame_ = 0, used_last_frame_ = 0;
    int evictions_ = 0;
    size_t blank_ = 0;  // glyphs known to draw nothing (no cell), dropped all at once past a cap
};

}  // namespace Tarnwick
