/*
 * Computes element rectangles from anchors, pivot and size, and writes their places into the
 * transforms. Sizes are worked out on demand by walking up the parents, whereas positions reach
 * the transform only through ApplyLayout or ApplyLayoutIn. Queries in world or screen space
 * therefore run ApplyLayoutChain before reading matrices. The part list filled by AddPart supplies
 * the layout drivers which that chain runs.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutDriver.h"

namespace Tarnwick {

void RectTransform::AddPart(Component* component, PartKind kind, void* part) {
    // Entries whose component reference has gone empty are dropped here. Both this and the push
    // can move elements, so references into Parts() must not be held across a call.
    parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [](const Part& p) { return !p.component; }),
                 parts_.end());
    parts_.push_back({Ref<Component>(component), kind, part});
}

RectTransform& RectTransform::On(SceneObject& object) {
    if (RectTransform* r = Of(object)) return *r;
    return *object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::Of(const SceneObject& object) {
    for (auto& c : object.Components()) {
        const Component& component = *c;
        if (!component.IsRemoved() && typeid(component) == typeid(RectTransform))
            return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

RectTransform* RectTransform::ParentRect() const {
    SceneObject* parent = GetSceneObject().Parent();
    return parent ? Of(*parent) : nullptr;
}

// Recurses to the topmost rectangle, where size_delta alone is the size because there is no span
// to add.
UIRect RectTransform::Rect() const {
    if (RectTransform* p = ParentRect()) return RectFromParent(p->Rect());
    Vec2 min = -pivot * size_delta;
    return {min, min + size_delta};
}

// With a parent 400 wide, anchors 0 to 1 and size_delta -20, the width is 380; a pivot of 0.5 puts
// the local rectangle at -190 to 190.
UIRect RectTransform::RectFromParent(const UIRect& parent) const {
    Vec2 size = size_delta + (anchor_max - anchor_min) * parent.Size();
    Vec2 min = -pivot * size;
    return {min, min + size};
}

Vec2 RectTransform::PivotInParent() const {
    RectTransform* p = ParentRect();
    if (!p) return Vec2(GetTransform().LocalPosition());
    UIRect pr = p->Rect();
    Vec2 a0 = pr.PointAt(anchor_min);
    Vec2 a1 = pr.PointAt(anchor_max);
    return a0 + (a1 - a0) * pivot + anchored_position;
}

// Inverse of RectFromParent: in a parent 400 wide, anchors 0.25 to 0.75 span 200, so a width of
// 300 stores a size_delta of 100.
void RectTransform::SetSize(const Vec2& size) {
    Vec2 span(0.f);
    if (RectTransform* p = ParentRect()) span = (anchor_max - anchor_min) * p->Rect().Size();
    size_delta = size - span;
}

// A rectangle without a parent rectangle keeps its transform as it is.
void RectTransform::ApplyLayout() {
    if (RectTransform* parent = ParentRect()) ApplyLayoutIn(parent->Rect());
}

void RectTransform::ApplyLayoutIn(const UIRect& pr) {
    Vec2 a0 = pr.PointAt(anchor_min);
    Vec2 a1 = pr.PointAt(anchor_max);
    Vec2 p = a0 + (a1 - a0) * pivot + anchored_position;
    Transform& t = GetTransform();
    Vec3 current = t.LocalPosition();
    // Writes only on a change, and keeps the local z, which layout does not control.
    if (current.x != p.x || current.y != p.y) t.SetLocalPosition(Vec3(p, current.z));
}

void RectTransform::ApplyLayoutChain() {
    std::vector<RectTransform*> chain;
    for (RectTransform* r = this; r; r = r->ParentRect()) chain.push_back(r);
    Canvas* canvas = GetCanvas();
    if (canvas) canvas->PlaceCanvas();
    // Goes from the top down because each placement depends on the parent's size. On every level
    // the enabled drivers run before the placement, so settings they change on this rectangle or
    // its children are used in the same pass.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Layout drivers above (a grid on the parent, an orientation layout) decide the settings.
        if (canvas)
            for (const Part& p : (*it)->parts_)
                if (Component* c = p.component.Get(); c && c->Enabled() && p.kind == kDriverPart)
                    static_cast<LayoutDriver*>(p.part)->DriveLayout(*canvas);
        (*it)->ApplyLayout();
    }
}

std::array<Vec3, 4> RectTransform::WorldCorners() {
    ApplyLayoutChain();
    UIRect r = Rect();
    const Transform& t = GetTransform();
    return {t.TransformPoint(Vec3(r.min.x, r.min.y, 0.f)), t.TransformPoint(Vec3(r.min.x, r.max.y, 0.f)),
            t.TransformPoint(Vec3(r.max.x, r.max.y, 0.f)), t.TransformPoint(Vec3(r.max.x, r.min.y, 0.f))};
}

Vec3 RectTransform::WorldCenter() {
    ApplyLayoutChain();
    return GetTransform().TransformPoint(Vec3(Rect().Center(), 0.f));
}

// Takes the minimum and maximum of the four transformed corners, so a rotated rectangle yields its
// axis-aligned bounds. The huge starting values give way to the first corner.
UIRect RectTransform::RectIn(RectTransform& other) {
    std::array<Vec3, 4> corners = WorldCorners();
    other.ApplyLayoutChain();
    Mat4 to_other = other.GetTransform().WorldToLocal();
    UIRect out{Vec2(1e30f), Vec2(-1e30f)};
    for (const Vec3& c : corners) {
        Vec2 p(to_other * Vec4(c, 1.f));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

void RectTransform::KeepInside(RectTransform& area) {
    UIRect mine = RectIn(area);
    UIRect bounds = area.Rect();
    Vec2 shift(0.f);
    for (int axis = 0; axis < 2; ++axis) {
        if (mine.Size()[axis] > bounds.Size()[axis]) {
            // Too big to fit: keep the start of reading (left edge, top edge) visible.
            shift[axis] = axis == 0 ? bounds.min.x - mine.min.x : bounds.max.y - mine.max.y;
        } else if (mine.min[axis] < bounds.min[axis]) {
            // With bounds 0 to 100, an extent of 90 to 120 is moved by -20 and one of -5 to 20 by
            // 5.
            shift[axis] = bounds.min[axis] - mine.min[axis];
        } else if (mine.max[axis] > bounds.max[axis]) {
            shift[axis] = bounds.max[axis] - mine.max[axis];
        }
    }
    if (shift == Vec2(0.f)) return;
    // The shift is in the area's space; anchored_position is in the parent's.
    Vec3 world_shift(area.GetTransform().LocalToWorld() * Vec4(shift, 0.f, 0.f));
    Vec3 local_shift(0.f);
    if (SceneObject* parent = GetSceneObject().Parent()) {
        Mat4 to_parent = parent->GetTransform().WorldToLocal();
        // A w of 0 leaves translation out, as this is a displacement; rotation and scale still
        // apply.
        local_shift = Vec3(to_parent * Vec4(world_shift, 0.f));
    } else {
        local_shift = world_shift;
    }
    anchored_position += Vec2(local_shift);
    ApplyLayout();
}

// Solves the ApplyLayoutIn formula for anchored_position: a point at 30 with the anchor reference
// at 50 gives -20. Without a parent rectangle there are no anchors to solve for, so it fails.
bool RectTransform::PlacePivotAtScreenPoint(const Vec2& screen) {
    RectTransform* p = ParentRect();
    if (!p) return false;
    Vec2 in_parent;
    if (!p->ScreenPointToLocal(screen, in_parent)) return false;
    UIRect pr = p->Rect();
    Vec2 a0 = pr.PointAt(anchor_min), a1 = pr.PointAt(anchor_max);
    anchored_position = in_parent - (a0 + (a1 - a0) * pivot);
    ApplyLayout();
    return true;
}

Canvas* RectTransform::GetCanvas() const {
    return GetSceneObject().GetComponentInParent<Canvas>();
}

bool RectTransform::ScreenPointToLocal(const Vec2& screen, Vec2& local) {
    Canvas* canvas = GetCanvas();
    if (!canvas) return false;
    Vec2 canvas_point;
    if (!canvas->ScreenToCanvas(screen, canvas_point)) return false;
    ApplyLayoutChain();
    // Goes from canvas space through world space into this one. The matrices must be read after
    // ApplyLayoutChain, which may move the transforms. The output is written only on success.
    Mat4 m = GetTransform().WorldToLocal() * canvas->GetTransform().LocalToWorld();
    local = Vec2(m * Vec4(canvas_point, 0.f, 1.f));
    return true;
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) {
    Vec2 local;
    return ScreenPointToLocal(screen, local) && Rect().Contains(local);
}

}  // namespace Tarnwick
