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

namespace {
// Where an element lands on the screen, in normalised device coordinates; an element with a
// vertex behind the eye covers everything.
struct ScreenBox {
    Vec2 min{1e30f}, max{-1e30f};
    bool everywhere = false;
    void Add(const Vec4& clip) {
        if (clip.w <= 1e-6f) {
            everywhere = true;
            return;
        }
        Vec2 p(clip.x / clip.w, clip.y / clip.w);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Overlaps(const ScreenBox& o) const {
        if (everywhere || o.everywhere) return true;
        // Touching edges count: a shared border pixel is drawn by both.
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

struct Pending {
    UIDrawCommand command;
    std::vector<uint32_t> indices;
    std::vector<ScreenBox> boxes;  // the elements drawn by this command
};

// Groups triangles into draw calls by texture. An element joins the latest call with its
// texture when nothing drawn after that call overlaps it, so that what the player sees is
// unchanged while a bar of icons from one atlas and their labels take a few calls, not one
// per element.
class Batcher {
public:
    Pending& Place(const UIBatch& b, bool depth, const ScreenBox& box) {
        int target = -1;
        const int last = static_cast<int>(pending_.size()) - 1;
        for (int k = last; k >= 0 && last - k < kLookBack; --k) {
            const UIDrawCommand& c = pending_[k].command;
            if (c.kind == b.kind && c.texture == b.texture && c.depth_test == depth && c.glyph_edge == b.glyph_edge) {
                target = k;
                break;
            }
            if (Covers(pending_[k], box)) break;
        }
        if (target < 0) {
            pending_.push_back({{b.kind, b.texture, b.glyph_edge, 0, 0, depth}, {}, {}});
            target = static_cast<int>(pending_.size()) - 1;
        }
        Pending& p = pending_[target];
        if (p.boxes.empty() || !(p.boxes.back().min == box.min && p.boxes.back().max == box.max)) p.boxes.push_back(box);
        return p;
    }
    void Finish(UIDrawList& list) {
        for (Pending& p : pending_) {
            p.command.first_index = static_cast<uint32_t>(list.indices.size());
            p.command.index_count = static_cast<uint32_t>(p.indices.size());
            list.indices.insert(list.indices.end(), p.indices.begin(), p.indices.end());
            list.commands.push_back(p.command);
        }
        pending_.clear();
    }

private:
    // How many calls back an element may move: bounds the cost of a frame.
    static constexpr int kLookBack = 48;
    static bool Covers(const Pending& p, const ScreenBox& box) {
        for (const ScreenBox& b : p.boxes)
            if (b.Overlaps(box)) return true;
        return false;
    }
    std::vector<Pending> pending_;
};
}  // namespace

void UIDrawList::Build(Scene& scene) {
    Clear();
    Batcher batcher;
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
            ScreenBox box;
            for (const UIVertex& v : mesh.vertices) {
                Vec4 clip = m * Vec4(v.position, 0.f, 1.f);
                vertices.push_back({clip, v.uv, v.color});
                box.Add(clip);
            }
            for (const UIBatch& b : mesh.batches) {
                if (b.index_count == 0) continue;
                Pending& into = batcher.Place(b, depth, box);
                for (uint32_t i = 0; i < b.index_count; ++i)
                    into.indices.push_back(base + mesh.indices[b.first_index + i]);
            }
        }
    }
    batcher.Finish(*this);
}

}  // namespace Tarnwick
