#pragma once
#include <array>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutDriver;

// The rectangle of an interface element inside its parent's rectangle. Anchors are fractions
// of the parent rectangle (min and max corner); the pivot is the fraction of this rectangle
// that sits at the anchored position. Layout writes the pivot's place into the object's local
// position, so the ordinary transform gives world positions (also on world-space canvases).
class RectTransform final : public Component {
public:
    static void Describe(Fields<RectTransform>& f) {
        f.Field("anchor_min", &RectTransform::anchor_min)
            .Field("anchor_max", &RectTransform::anchor_max)
            .Field("anchored_position", &RectTransform::anchored_position)
            .Field("size_delta", &RectTransform::size_delta)
            .Field("pivot", &RectTransform::pivot);
    }

    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 anchored_position{0.f};    // pivot offset from the anchors' reference point
    Vec2 size_delta{100.f, 100.f};  // size beyond the anchors' span (the size, for point anchors)
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle on the parent object, or nullptr at the top of a tree.
    RectTransform* ParentRect() const;
    // This rectangle in its own local space (origin at the pivot).
    UIRect Rect() const;
    // The same, given the parent's rectangle (saves walking up during a layout pass).
    UIRect RectFromParent(const UIRect& parent) const;
    Vec2 Size() const { return Rect().Size(); }
    // Where the pivot lies in the parent rectangle's local space.
    Vec2 PivotInParent() const;
    // Sets the size, whatever the anchors.
    void SetSize(const Vec2& size);

    // Writes this rectangle's placement into the transform (the canvas does it each layout
    // pass; call it after changing settings when world positions are needed at once).
    void ApplyLayout();
    void ApplyLayoutIn(const UIRect& parent);
    // Lays out this rectangle and the ones above it, top-down.
    void ApplyLayoutChain();

    // World corners after laying out the chain: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners();
    Vec3 WorldCenter();
    // Bounds of this rectangle in the local space of another one (same tree).
    UIRect RectIn(RectTransform& other);
    // Moves this rectangle (through its anchored position) by the least amount that puts it
    // inside `area`; a rectangle larger than the area is aligned to the area's left or top edge.
    void KeepInside(RectTransform& area);

    // Sets anchored_position so that the pivot sits under a screen point; false (and no
    // change) when the point cannot be on the canvas.
    bool PlacePivotAtScreenPoint(const Vec2& screen);

    // The canvas this rectangle is drawn on: the nearest one at or above it.
    Canvas* GetCanvas() const;
    // The screen point in this rectangle's local space; false when it cannot be seen.
    bool ScreenPointToLocal(const Vec2& screen, Vec2& local);
    bool ContainsScreenPoint(const Vec2& screen);

    // The interface parts of this object (graphics, canvas groups, layout drivers, masks)
    // register here at creation, so that layout and drawing passes find them without searching.
    enum PartKind { kGraphicPart, kGroupPart, kDriverPart, kMaskPart };
    struct Part {
        Ref<Component> component;
        PartKind kind;
        void* part;  // Graphic*, CanvasGroup*, LayoutDriver* or RectMask*, by kind
    };
    void AddPart(Component* component, PartKind kind, void* part);
    const std::vector<Part>& Parts() const { return parts_; }
    // The rectangle of an object, added when it has none.
    static RectTransform& On(SceneObject& object);
    // The rectangle of an object, or nullptr: GetComponent<RectTransform> without a dynamic
    // cast per component (the type is final, so its exact type is the only match).
    static RectTransform* Of(const SceneObject& object);

private:
    std::vector<Part> parts_;
};

}  // namespace Tarnwick
