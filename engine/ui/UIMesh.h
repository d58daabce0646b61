#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// What a run of triangles samples: nothing (plain colour), a sprite's texture, or the glyph
// atlas (signed distances: coverage is what lies beyond the batch's glyph_edge).
enum class UITextureKind { None, Texture, Glyphs };

struct UIVertex {
    Vec2 position{0.f};  // in the element's local space
    Vec2 uv{0.f};
    Color color;
};

struct UIBatch {
    UITextureKind kind = UITextureKind::None;
    const void* texture = nullptr;  // Texture* or GlyphAtlas*, by kind
    float glyph_edge = 0.5f;        // glyphs: the distance value of the drawn edge (lower: bolder)
    uint32_t first_index = 0;
    uint32_t index_count = 0;
};

// Triangles of one or more interface elements, grouped into runs that share a texture.
class UIMesh {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Following triangles sample this texture.
    void SetTexture(UITextureKind kind, const void* texture, float glyph_edge = 0.5f);
    // Rectangle from p0 (bottom-left) to p1 with texture coordinates uv0 to uv1.
    void AddQuad(const Vec2& p0, const Vec2& p1, const Vec2& uv0, const Vec2& uv1, const Color& color);
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
    bool Empty() const { return indices.empty(); }

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;

private:
    void Grow(uint32_t count);
};

}  // namespace Tarnwick
