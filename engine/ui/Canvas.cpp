/*
 * Sizes and places an interface tree, flattens it into graphics in drawing order, and converts
 * points between screen and canvas. A layout pass first fits the root to the screen, then walks
 * the objects top-down, handing each child its parent's finished rectangle, alpha, raycast flag
 * and masks. For screen canvases the point mappings and the clip matrix use the same scale factor
 * as the placement, so these must change together. World canvases go through a camera and their
 * own transform instead. The drawing order is built from the canvases registered with the scene's
 * event system at creation.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutDriver.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {

void Canvas::OnCreate() {
    if (!GetComponent<RectTransform>()) GetSceneObject().AddComponent<RectTransform>();
    UIEventSystem::Of(GetScene()).AddCanvas(this);
}

void Canvas::OnRemove() {
    UIEventSystem::Of(GetScene()).RemoveCanvas(this);
}

bool Canvas::IsRootCanvas() const {
    SceneObject* parent = GetSceneObject().Parent();
    // The search starts at the parent so that this canvas cannot be its own answer.
    return !parent || !parent->GetComponentInParent<Canvas>();
}

bool Canvas::IsPortrait() const {
    Vec2 screen = UIScreen::Size();
    return IsScreenSpace() ? screen.y > screen.x : Size().y > Size().x;
}

float Canvas::ScaleFactor() const {
    if (!IsScreenSpace()) return 1.f;
    if (scale_mode == CanvasScaleMode::ConstantPixelSize) return std::max(scale_factor, 1e-4f);
    Vec2 screen = UIScreen::Size();
    Vec2 ref = screen.y > screen.x ? portrait_reference_resolution : reference_resolution;
    ref = glm::max(ref, Vec2(1.f));
    // Geometric blend of the width and height ratios, so that halfway matching is fair to both.
    float lw = std::log2(screen.x / ref.x);
    float lh = std::log2(screen.y / ref.y);
    float m = Math::Clamp01(match_width_or_height);
    // With a 1920x1080 reference, a 3840x1080 screen and a match of 0.5, the logs are 1 and 0, the
    // blend is 0.5 and the factor is 2^0.5, about 1.41. The lower limit keeps Size and
    // ScreenToCanvas from dividing by zero.
    return std::max(std::exp2(lw + (lh - lw) * m), 1e-4f);
}

Vec2 Canvas::Size() const {
    if (IsScreenSpace()) return UIScreen::Size() / ScaleFactor();
    RectTransform* r = Rect();
    return r ? r->Size() : Vec2(0.f);
}

RectTransform* Canvas::Rect() const {
    return RectTransform::Of(GetSceneObject());
}

Camera* Canvas::EventCamera() const {
    if (Camera* c = camera.Get()) return c;
    return Camera::Main();
}

void Canvas::PlaceCanvas() {
    if (!IsScreenSpace() || !IsRootCanvas()) return;
    RectTransform* r = Rect();
    if (!r) return;
    Vec2 screen = UIScreen::Size();
    float scale = ScaleFactor();
    r->anchor_min = r->anchor_max = r->pivot = Vec2(0.5f);
    r->size_delta = screen / scale;
    r->anchored_position = Vec2(0.f);
    Transform& t = GetTransform();
    if (render_mode == CanvasRenderMode::Camera) {
        if (Camera* cam = EventCamera()) {
            // Sized so that the canvas exactly fills the view at plane_distance.
            float d = std::max(plane_distance, cam->near_plane + 1e-3f);
            float view_height = 2.f * d * std::tan(cam->field_of_view * Math::kDeg2Rad * 0.5f);
            // At distance 1 with a 60 degree field of view the view is about 1.155 high; spread
            // over 1080 canvas units, each one is about 0.00107 world units.
            float world_per_unit = view_height / r->size_delta.y;
            Transform& ct = cam->GetTransform();
            t.SetPositionAndRotation(ct.Position() + ct.Forward() * d, ct.Rotation());
            Vec3 parent_scale = t.Parent() ? t.Parent()->LossyScale() : Vec3(1.f);
            // Dividing by the parent's world scale cancels it, so the canvas ends up at the wanted
            // world size under a scaled parent too.
            t.SetLocalScale(Vec3(world_per_unit) / parent_scale);
            return;
        }
    }
    // Overlay (and camera mode without a camera): world units are screen pixels.
    Vec3 pos(screen * 0.5f, 0.f);
    if (t.Position() != pos) t.SetPosition(pos);
    if (t.Rotation() != Math::kIdentity) t.SetRotation(Math::kIdentity);
    Vec3 parent_scale = t.Parent() ? t.Parent()->LossyScale() : Vec3(1.f);
    Vec3 s = Vec3(scale) / parent_scale;
    if (t.LocalScale() != s) t.SetLocalScale(s);
}

namespace {
// One pass over the tree: layout drivers, rectangles (each from its parent's, computed once),
// canvas group state and the graphics in drawing order.
struct MaskStack {
    std::array<CanvasMask, CanvasItem::kMaxMasks> masks{};
    int count = 0;
};

// The object's first mask not being removed, as GetComponent<RectMask> finds it.
RectMask* FirstMask(const RectTransform& rect) {
    for (const RectTransform::Part& p : rect.Parts()) {
        Component* c = p.component.Get();
        if (c && p.kind == RectTransform::kMaskPart && !c->IsRemoved()) return static_cast<RectMask*>(p.part);
    }
    return nullptr;
}

// Alpha, blocks and the mask stack are passed by value, so what an object adds reaches its own
// subtree and not its siblings. An inactive object ends the branch, its children unvisited.
void Walk(SceneObject& object, Canvas& canvas, const UIRect* parent_rect, float alpha, bool blocks,
          std::vector<CanvasItem>* items, MaskStack masks = {}) {
    if (!object.ActiveInHierarchy()) return;
    RectTransform* rect = RectTransform::Of(object);
    UIRect own{};
    if (rect) {
        // Drivers run before this object's rectangle is computed, so whatever they set on it is
        // already in place.
        for (const RectTransform::Part& p : rect->Parts()) {
            Component* c = p.component.Get();
            if (c && c->Enabled() && p.kind == RectTransform::kDriverPart)
                static_cast<LayoutDriver*>(p.part)->DriveLayout(canvas);
        }
        for (const RectTransform::Part& p : rect->Parts()) {
            Component* c = p.component.Get();
            if (!c || !c->Enabled() || p.kind != RectTransform::kGroupPart) continue;
            auto* g = static_cast<CanvasGroup*>(p.part);
            alpha = g->ignore_parent_groups ? g->alpha : alpha * g->alpha;
            blocks = g->ignore_parent_groups ? g->blocks_raycasts : blocks && g->blocks_raycasts;
        }
        own = parent_rect ? rect->RectFromParent(*parent_rect) : rect->Rect();
        if (parent_rect) rect->ApplyLayoutIn(*parent_rect);
        if (items)
            for (const RectTransform::Part& p : rect->Parts()) {
                Component* c = p.component.Get();
                if (c && c->Enabled() && p.kind == RectTransform::kGraphicPart)
                    items->push_back({static_cast<Graphic*>(p.part), rect, own, alpha, blocks, masks.masks,
                                      masks.count});
            }
        // The mask is added after the object's own graphics were listed, so it is recorded for the
        // children only.
        if (items)
            if (RectMask* mask = FirstMask(*rect); mask && mask->Enabled()) {
                // When the stack is full, the rotation moves the outermost mask to the end, where
                // the new one overwrites it: A B C D becomes B C D A, then B C D E.
                if (masks.count == CanvasItem::kMaxMasks) {
                    std::rotate(masks.masks.begin(), masks.masks.begin() + 1, masks.masks.end());
                    --masks.count;
                }
                masks.masks[size_t(masks.count++)] = {rect, mask->Area(own)};
            }
    }
    // An object without a rectangle breaks the chain: its children get no parent rectangle and
    // start from their own Rect().
    const UIRect* child_parent = rect ? &own : nullptr;
    for (Transform* child : object.GetTransform().Children())
        Walk(child->GetSceneObject(), canvas, child_parent, alpha, blocks, items, masks);
}
}  // namespace

void Canvas::UpdateLayout(std::vector<CanvasItem>* items) {
    PlaceCanvas();
    Walk(GetSceneObject(), *this, nullptr, 1.f, true, items);
}

bool Canvas::ScreenToCanvas(const Vec2& screen, Vec2& canvas_pos) const {
    if (IsScreenSpace()) {
        // Camera mode fills the view exactly, so its mapping is the overlay one.
        canvas_pos = (screen - UIScreen::Size() * 0.5f) / ScaleFactor();
        return true;
    }
    Camera* cam = EventCamera();
    if (!cam) return false;
    Ray ray = cam->ScreenPointToRay(screen);
    const Transform& t = GetTransform();
    Vec3 normal = t.Rotation() * Vec3(0.f, 0.f, 1.f);
    float denom = glm::dot(normal, ray.direction);
    // A ray almost parallel to the canvas plane has no usable hit, and dividing by this value
    // would give a huge or infinite distance.
    if (std::fabs(denom) < 1e-6f) return false;
    float dist = glm::dot(t.Position() - ray.origin, normal) / denom;
    if (dist < 0.f) return false;
    Vec3 hit = ray.origin + ray.direction * dist;
    canvas_pos = Vec2(t.InverseTransformPoint(hit));
    return true;
}

bool Canvas::CanvasToScreen(const Vec2& canvas_pos, Vec2& screen) const {
    if (IsScreenSpace()) {
        // Inverse of the screen branch in ScreenToCanvas: at scale 2 on a 1920x1080 screen, canvas
        // (100, 0) maps to pixel (1160, 540).
        screen = canvas_pos * ScaleFactor() + UIScreen::Size() * 0.5f;
        return true;
    }
    Camera* cam = EventCamera();
    if (!cam) return false;
    Vec3 s = cam->WorldToScreenPoint(GetTransform().TransformPoint(Vec3(canvas_pos, 0.f)));
    if (s.z <= 0.f) return false;
    screen = Vec2(s);
    return true;
}

Mat4 Canvas::CanvasToClip() const {
    if (IsScreenSpace()) {
        Vec2 size = UIScreen::Size();
        float k = ScaleFactor();
        // canvas units -> pixels -> clip
        Mat4 m(1.f);
        // On a screen 1920 pixels wide at scale 2, canvas x 480 gives 2 * 2 / 1920 * 480 = 1, the
        // right edge of clip space.
        m[0][0] = 2.f * k / size.x;
        m[1][1] = 2.f * k / size.y;
        m[2][2] = -1e-4f;
        return m;
    }
    Camera* cam = EventCamera();
    // A zero matrix collapses every position, so without a camera the canvas covers no area.
    if (!cam) return Mat4(0.f);
    return cam->ProjectionMatrix() * cam->ViewMatrix() * GetTransform().LocalToWorld();
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) {
    std::vector<CanvasItem> items;
    UpdateLayout(&items);
    for (auto& i : items) out.push_back(i.graphic);
}

std::vector<Canvas*> Canvas::DrawOrder(Scene& scene) {
    std::vector<Canvas*> all;
    for (Canvas* c : UIEventSystem::Of(scene).Canvases())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) all.push_back(c);
    std::vector<Canvas*> world, screen;
    for (Canvas* c : all) (c->IsScreenSpace() ? screen : world).push_back(c);
    // Finding the main camera is a search: only worth it when there is an order to choose.
    if (world.size() > 1) {
        Camera* cam = Camera::Main();
        Vec3 eye = cam ? cam->GetTransform().Position() : Vec3(0.f);
        // Compares straight distance to the camera's position, not depth along its view; without a
        // camera the world origin stands in.
        std::stable_sort(world.begin(), world.end(), [&](Canvas* a, Canvas* b) {
            return Math::Distance(a->GetTransform().Position(), eye) >
                   Math::Distance(b->GetTransform().Position(), eye);
        });
    }
    // The sort must stay stable: canvases with equal sort_order keep the order of the event
    // system's list.
    std::stable_sort(screen.begin(), screen.end(),
                     [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
    world.insert(world.end(), screen.begin(), screen.end());
    return world;
}

}  // namespace Tarnwick
