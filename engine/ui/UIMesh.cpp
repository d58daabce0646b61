/*
 * Collects quads and triangles in shared vertex and index lists, split into batches by what they
 * sample. SetTexture chooses the batch, and the shapes added after it extend that batch's index
 * count through Grow.
 */
#include "engine/ui/UIMesh.h"

namespace Tarnwick {

void UIMesh::SetTexture(UITextureKind kind, const void* texture, float glyph_edge) {
    if (!batches.empty()) {
        UIBatch& last = batches.back();
        if (last.kind == kind && last.texture == texture && last.glyph_edge == glyph_edge) return;
        // Nothing was added since the last change, so the batch is reused instead of leaving an
        // empty one behind.
        if (last.index_count == 0) {
            last.kind = kind;
            last.texture = texture;
            last.glyph_edge = glyph_edge;
            return;
        }
    }
    // The batch starts at the current end of the indices: 6 after a single quad.
    batches.push_back({kind, texture, glyph_edge, static_cast<uint32_t>(indices.size()), 0});
}

void UIMesh::Grow(uint32_t count) {
    if (batches.empty())
        batches.push_back({UITextureKind::None, nullptr, 0.5f, static_cast<uint32_t>(indices.size()), 0});
    batches.back().index_count += count;
}

void UIMesh::AddQuad(const Vec2& p0, const Vec2& p1, const Vec2& uv0, const Vec2& uv1, const Color& color) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, color});
    vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color});
    vertices.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, color});
    vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color});
    // The corners run bottom-left, top-left, top-right, bottom-right. A second quad has base 4 and
    // yields 4, 6, 5 and 4, 7, 6.
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) indices.push_back(base + i);  // counter-clockwise
    Grow(6);
}

void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    for (uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
    Grow(3);
}

}  // namespace Tarnwick
