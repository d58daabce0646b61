/*
 * Keeps signed-distance glyph pictures in a grid of equal cells and hands out their texture
 * coordinates and em-based metrics. Find looks a glyph up by font serial and glyph number; on a
 * miss it renders the picture, takes a cell and links the slot into a recency list, whose tail
 * TakeCell evicts once no cell is free. Glyphs without a picture get a slot but no cell and stay
 * out of that list. NextFrame belongs between frames, as it restarts the usage count and may
 * enlarge the texture.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/Font.h"

namespace Tarnwick {

namespace {
constexpr int kColumns = GlyphAtlas::kWidth / GlyphAtlas::kCell;
}

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

// Rounds down to whole cells: 1000 becomes 960, and anything below 64 becomes 64.
GlyphAtlas::GlyphAtlas(int height) : height_(std::clamp(height / kCell * kCell, kCell, kMaxHeight)) {
    pixels_.assign(size_t(kWidth) * height_, 0);
    row_versions_.assign(size_t(height_ / kCell), version_);
    int cells = kColumns * (height_ / kCell);
    cell_owner_.assign(size_t(cells), -1);
    for (int c = cells - 1; c >= 0; --c) free_cells_.push_back(c);
}

// A slot outside the list has no neighbours and is neither head nor tail, so the list stays as it
// was; Touch relies on that for new slots.
void GlyphAtlas::Unlink(int i) {
    Slot& s = slots_[size_t(i)];
    if (s.prev >= 0) slots_[size_t(s.prev)].next = s.next;
    else if (lru_head_ == i) lru_head_ = s.next;
    if (s.next >= 0) slots_[size_t(s.next)].prev = s.prev;
    else if (lru_tail_ == i) lru_tail_ = s.prev;
    s.prev = s.next = -1;
}

void GlyphAtlas::Touch(int i) {
    Slot& s = slots_[size_t(i)];
    if (s.frame != frame_) {
        s.frame = frame_;
        if (s.cell >= 0) ++used_this_frame_;
    }
    if (s.cell < 0 || lru_head_ == i) return;
    Unlink(i);
    s.next = lru_head_;
    if (lru_head_ >= 0) slots_[size_t(lru_head_)].prev = i;
    lru_head_ = i;
    if (lru_tail_ < 0) lru_tail_ = i;
}

int GlyphAtlas::TakeCell() {
    if (!free_cells_.empty()) {
        int c = free_cells_.back();
        free_cells_.pop_back();
        return c;
    }
    // Every cell is taken: the least recently used glyph goes. Should it be in use in this very
    // frame (more distinct glyphs on screen than cells), it is redrawn next frame.
    int victim = lru_tail_;
    if (victim < 0) return -1;
    Slot& v = slots_[size_t(victim)];
    // The cell, the links and the key must all be used before the slot is reset, as the reset
    // wipes them.
    int cell = v.cell;
    Unlink(victim);
    index_.erase(v.key);
    v = Slot{};
    free_slots_.push_back(victim);
    cell_owner_[size_t(cell)] = -1;
    ++evictions_;
    return cell;
}

GlyphAtlas::Entry GlyphAtlas::ToEntry(const Slot& s) const {
    Entry e;
    if (s.cell < 0) return e;
    e.visible = true;
    e.offset = s.offset;
    e.size = s.size;
    e.spread_em = s.spread_em;
    // The 1 skips the cell's empty border. Cell 17 is column 1, row 1, so its picture starts at
    // pixel (65, 65).
    int x = (s.cell % kColumns) * kCell + 1, y = (s.cell / kColumns) * kCell + 1;
    e.uv_min = Vec2(float(x) / kWidth, float(y + int(s.pixels.y)) / float(height_));
    e.uv_max = Vec2(float(x + int(s.pixels.x)) / kWidth, float(y) / float(height_));
    return e;
}

GlyphAtlas::Entry GlyphAtlas::Find(const Font& font, uint32_t glyph) {
    Key key{font.Serial(), glyph};
    if (auto it = index_.find(key); it != index_.end()) {
        Touch(it->second);
        return ToEntry(slots_[size_t(it->second)]);
    }
    int i;
    if (!free_slots_.empty()) {
        i = free_slots_.back();
        free_slots_.pop_back();
    } else {
        i = int(slots_.size());
        slots_.emplace_back();
    }
    Slot s;
    s.key = key;
    GlyphBitmap bm;
    if (font.RenderSdf(glyph, kEmPixels, kSpread, kCell - 2, bm) && bm.width > 0 && bm.height > 0) {
        int cell = TakeCell();
        if (cell >= 0) {
            s.cell = cell;
            cell_owner_[size_t(cell)] = i;
            int x0 = (cell % kColumns) * kCell, y0 = (cell / kColumns) * kCell;
            // The cell's former glyph may have been larger, so the whole cell is cleared, border
            // included.
            for (int y = 0; y < kCell; ++y)
                std::memset(&pixels_[size_t(y0 + y) * kWidth + x0], 0, kCell);
            for (int y = 0; y < bm.height; ++y)
                std::memcpy(&pixels_[size_t(y0 + 1 + y) * kWidth + x0 + 1], &bm.pixels[size_t(y) * bm.width],
                            size_t(bm.width));
            float ppem = float(bm.ppem);
            s.pixels = Vec2(float(bm.width), float(bm.height));
            s.size = s.pixels / ppem;
            s.offset = Vec2(float(bm.left), float(bm.top - bm.height)) / ppem;
            // At 40 ppem this gives 2 * 6 / 40 = 0.3 em.
            s.spread_em = 2.f * kSpread / ppem;
            ++version_;
            row_versions_[size_t(cell / kColumns)] = version_;
        }
    }
    // Must run before the key enters index_, or DropBlank would free the very slot that is about
    // to be returned.
    if (s.cell < 0 && ++blank_ > kMaxBlank) DropBlank();
    slots_[size_t(i)] = s;
    index_[key] = i;
    Touch(i);
    return ToEntry(slots_[size_t(i)]);
}

void GlyphAtlas::DropBlank() {
    // Fonts come and go (content reloads), so their space glyphs must not pile up.
    for (auto it = index_.begin(); it != index_.end();) {
        if (slots_[size_t(it->second)].cell < 0) {
            slots_[size_t(it->second)] = Slot{};
            free_slots_.push_back(it->second);
            it = index_.erase(it);
        } else {
            ++it;
        }
    }
    blank_ = 0;
}

void GlyphAtlas::NextFrame() {
    used_last_frame_ = used_this_frame_;
    used_this_frame_ = 0;
    ++frame_;
    int cells = kColumns * (height_ / kCell);
    // Grows past three quarters: with 256 cells, from 193 used ones on.
    if (used_last_frame_ * 4 > cells * 3 && height_ < kMaxHeight) {
        // Cells keep their places when rows are added below, so drawn glyphs stay valid.
        int old_rows = height_ / kCell;
        height_ *= 2;
        pixels_.resize(size_t(kWidth) * height_, 0);
        ++version_;
        // Each row counts as changed because the texture has a new size. The v coordinates depend
        // on height_ too, so an Entry from before the growth must be fetched again.
        row_versions_.assign(size_t(height_ / kCell), version_);
        int new_cells = kColumns * (height_ / kCell);
        cell_owner_.resize(size_t(new_cells), -1);
        // Added at the front, so that pop_back uses up the remaining old cells first.
        for (int c = new_cells - 1; c >= kColumns * old_rows; --c) free_cells_.insert(free_cells_.begin(), c);
    }
}

}  // namespace Tarnwick
