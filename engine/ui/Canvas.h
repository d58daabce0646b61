#pragma once
#include <array>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

class Graphic;
class RectTransform;
class Scene;

// A clipping rectangle of a RectMask above a graphic, in the mask element's own space.
struct CanvasMask {
    RectTransform* rect = nullptr;
    UIRect area;
};

// A graphic found by a canvas walk, with what its canvas groups make of it.
struct CanvasItem {
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    UIRect local_rect;            // the rectangle in its own space
    float alpha = 1.f;            // product of the groups' alpha
    bool blocks_raycasts = true;  // every group above lets the pointer stop here
    // The innermost masks above the graphic (deeper nesting keeps the innermost ones).
    static constexpr int kMaxMasks = 4;
    std::array<CanvasMask, kMaxMasks> masks{};
    int mask_count = 0;
};

// How a canvas is placed: over the screen in pixels, in front of a camera (screen-sized, but
// in the 3D world so that its elements have world positions), or freely in the scene.
enum class CanvasRenderMode { Overlay = 0, Camera = 1, World = 2 };
TW_ENUM_NAMES(CanvasRenderMode, {"Overlay", 0}, {"Camera", 1}, {"World", 2})

// How a screen canvas sizes itself: one canvas unit per pixel times `scale_factor`, or scaled
// so that the reference resolution fills the screen (matching width, height or between).
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
TW_ENUM_NAMES(CanvasScaleMode, {"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1})

// The root of an interface tree. Screen canvases cover the screen: their rectangle is the
// screen divided by the scale factor, with the origin of canvas positions at the centre.
// World canvases keep the rectangle their content gives them.
class Canvas : public Component {
public:
    static void Describe(Fields<Canvas>& f) {
        f.Field("render_mode", &Canvas::render_mode)
            .Field("sort_order", &Canvas::sort_order)
            .Field("scale_mode", &Canvas::scale_mode)
            .Field("scale_factor", &Canvas::scale_factor)
            .Field("reference_resolution", &Canvas::reference_resolution)
            .Field("portrait_reference_resolution", &Canvas::portrait_reference_resolution)
            .Field("match_width_or_height", &Canvas::match_width_or_height)
            .Field("plane_distance", &Canvas::plane_distance)
            .Field("camera", &Canvas::camera)
            .Field("on_top", &Canvas::on_top);
    }

    CanvasRenderMode render_mode = CanvasRenderMode::Overlay;
    int sort_order = 0;  // higher draws later (on top) and is hit first; overlays use a high value
    CanvasScaleMode scale_mode = CanvasScaleMode::ScaleWithScreenSize;
    float scale_factor = 1.f;
    Vec2 reference_resolution{1920.f, 1080.f};
    Vec2 portrait_reference_resolution{1080.f, 1920.f};  // used while the screen is taller than wide
    float match_width_or_height = 0.5f;                  // 0 width, 1 height
    float plane_distance = 1.f;                          // camera mode: distance in front of the camera
    Ref<Camera> camera;                                  // camera mode and world mode; none: the main camera
    bool on_top = false;  // world mode: drawn over the scene instead of hiding behind what is nearer

    bool IsScreenSpace() const { return render_mode != CanvasRenderMode::World; }
    // A canvas below another canvas is part of that one's tree.
    bool IsRootCanvas() const;
    // Screen pixels per canvas unit (screen canvases).
    float ScaleFactor() const;
    // Size of the canvas rectangle in canvas units.
    Vec2 Size() const;
    bool IsPortrait() const;
    RectTransform* Rect() const;
    // The camera used for camera and world modes: `camera`, else the main camera.
    Camera* EventCamera() const;
    void SetCamera(Camera* c) { camera = Ref<Camera>(c); }

    // Sets the canvas object's size and placement from the screen (screen canvases).
    void PlaceCanvas();
    // Runs layout drivers and places every rectangle of the tree, top-down; with items, also
    // lists the graphics in drawing order (parents before children, siblings in order),
    // leaving out inactive objects and disabled graphics.
    void UpdateLayout(std::vector<CanvasItem>* items = nullptr);

    // Screen pixels to canvas positions (the canvas rectangle's local space, origin at its
    // pivot) and back. False when the point cannot be on the canvas (behind a world canvas).
    bool ScreenToCanvas(const Vec2& screen, Vec2& canvas_pos) const;
    bool CanvasToScreen(const Vec2& canvas_pos, Vec2& screen) const;
    // The projection from canvas positions to clip space, for drawing.
    Mat4 CanvasToClip() const;

    // The graphics of the tree in drawing order, after laying it out.
    void CollectGraphics(std::vector<Graphic*>& out);

    // Root canvases of a scene in drawing order: world canvases first (farthest first), then
    // screen canvases by sort order (ties by creation).
    static std::vector<Canvas*> DrawOrder(Scene& scene);

protected:
    void OnCreate() override;
    void OnRemove() override;
};

}  // namespace Tarnwick
