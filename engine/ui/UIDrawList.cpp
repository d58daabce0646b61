#include "engine/ui/UIDrawList.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {

void UIDrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    graphics = 0;
}

namespace {
// Screen pixels per canvas unit on a world canvas, at its centre, for text rasterising.
float WorldPixelsPerUnit(const Canvas& canvas) {
    Camera* cam = canvas.EventCamera();
    if (!cam) return 1.f;
    const Transform& t = canvas.GetTransform();
    float d = glm::dot(t.Position() - cam->GetTransform().Position(), cam->GetTransform().Forward());
    if (d <= 1e-3f) return 1.f;
    float view_height = 2.f * d * std::tan(cam->field_of_view * Math::kDeg2Rad * 0.5f);
    float units_per_world = 1.f / std::max(t.LossyScale().y, 1e-6f);
    return float(cam->PixelHeight()) / view_height / units_per_world;
}
}  // namespace

void UIDrawList::Build(Scene& scene) {
    Clear();
    GlyphAtlas::Shared().NextFrame();
    UIMesh mesh;
    std::vector<CanvasItem> items;
    for (Canvas* canvas : Canvas::DrawOrder(scene)) {
        items.clear();
        canvas->UpdateLayout(&items);
        Mat4 to_clip = canvas->CanvasToClip();
        Mat4 world_to_canvas = canvas->GetTransform().WorldToLocal();
        UIDrawContext ctx;
        ctx.pixels_per_unit = canvas->IsScreenSpace() ? canvas->ScaleFactor() : WorldPixelsPerUnit(*canvas);
        bool depth = !canvas->IsScreenSpace() && !canvas->on_top;
        for (const CanvasItem& item : items) {
            Graphic* g = item.graphic;
            const Color& tint = g->Tint();
            Color c{g->color.r * tint.r, g->color.g * tint.g, g->color.b * tint.b,
                    g->color.a * tint.a * item.alpha};
            if (const Material* mat = g->material) {
                c.r *= mat->color.r;
                c.g *= mat->color.g;
                c.b *= mat->color.b;
                c.a *= mat->color.a;
            }
            if (c.a <= 0.f) continue;
            mesh.Clear();
            g->BuildMesh(mesh, item.local_rect, c, ctx);
            for (int k = 0; k < item.mask_count && !mesh.Empty(); ++k) {
                const CanvasMask& m = item.masks[size_t(k)];
                RectMask::Clip(mesh, m.rect->GetTransform().WorldToLocal() * g->GetTransform().LocalToWorld(), m.area);
            }
            if (mesh.Empty()) continue;
            ++graphics;
            Mat4 m = to_clip * world_to_canvas * g->GetTransform().LocalToWorld();
            auto base = static_cast<uint32_t>(vertices.size());
            for (const UIVertex& v : mesh.vertices)
                vertices.push_back({m * Vec4(v.position, 0.f, 1.f), v.uv, v.color});
            for (const UIBatch& b : mesh.batches) {
                if (b.index_count == 0) continue;
                bool same = !commands.empty() && commands.back().kind == b.kind &&
                            commands.back().texture == b.texture && commands.back().depth_test == depth &&
                            commands.back().glyph_edge == b.glyph_edge &&
                            commands.back().first_index + commands.back().index_count == indices.size();
                if (!same)
                    commands.push_back(
                        {b.kind, b.texture, b.glyph_edge, static_cast<uint32_t>(indices.size()), 0, depth});
                for (uint32_t i = 0; i < b.index_count; ++i)
                    indices.push_back(base + mesh.indices[b.first_index + i]);
                commands.back().index_count += b.index_count;
            }
        }
    }
}

}  // namespace Tarnwick
