#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"

namespace Tarnwick {

class Canvas;
class Graphic;
class SceneObject;
struct PointerEvent;

// One element under a screen point.
struct UIHit {
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Vec2 local{0.f};  // the point in the element's rectangle space
};

// The interface's pointer routing for one scene: finds what lies under a screen point
// (topmost first) and turns pointer states into down, up, click, enter and exit events.
class UIEventSystem : public SceneSystem {
public:
    explicit UIEventSystem(Scene& scene) : SceneSystem(scene) {}

    static UIEventSystem& Of(Scene& scene);

    // Lays out every canvas of the scene.
    void UpdateLayout();
    // Every element under the point, topmost first. Elements on inactive objects, disabled
    // graphics, graphics that are no raycast targets and subtrees whose canvas groups do not
    // block raycasts are passed through.
    std::vector<UIHit> RaycastAll(const Vec2& screen);
    // The topmost element's object, or nullptr.
    SceneObject* Raycast(const Vec2& screen);
    bool IsPointerOverUI(const Vec2& screen) { return Raycast(screen) != nullptr; }
    // Whether the point is over the interface for any pointer this frame (the mouse or a finger).
    bool IsAnyPointerOverUI() const { return any_over_ui_; }

    // The state of one pointer this frame: position and held buttons (bit 0 left, 1 right,
    // 2 middle). Compares with the last state to raise events. Mouse: id -1; fingers: their id
    // and is_touch, button 0.
    void ProcessPointer(int pointer_id, const Vec2& position, unsigned held_buttons, bool is_touch = false);
    // A pointer that is gone (finger lifted, mouse left the window): releases and exits.
    void EndPointer(int pointer_id);
    bool HasPointer(int pointer_id) const { return pointers_.count(pointer_id) != 0; }

    // Before any frame step: feeds this frame's pointers.
    void FrameStart() override;
    // Where pointer states come from each frame; the platform's input unless replaced (tests
    // that drive ProcessPointer by hand set an empty function).
    static void SetInputFeed(std::function<void(UIEventSystem&)> feed);
    static std::function<void(UIEventSystem&)> DefaultInputFeed();
    // The platform's input: screen size, fingers (each a pointer, button 0) and the mouse.
    static void FeedFromInput(UIEventSystem& events);

    static constexpr int kMousePointer = -1;

    // The scene's canvases, kept by the canvases themselves (creation and removal), so that
    // finding them costs nothing per query.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    std::vector<Canvas*> Canvases();

private:
    struct PointerState {
        Vec2 position{0.f};
        unsigned held = 0;
        bool is_touch = false;
        std::vector<Ref<SceneObject>> hovered;  // hit object up to its canvas
        Ref<SceneObject> pressed[3];
        Vec2 press_position[3]{};
    };
    void Send(SceneObject* object, void (*call)(class PointerHandler&, const PointerEvent&), PointerEvent e);
    SceneObject* HandlerObject(const std::vector<Ref<SceneObject>>& chain) const;

    std::map<int, PointerState> pointers_;
    std::vector<Ref<Canvas>> canvases_;
    Vec2 last_touch_{0.f};
    bool mouse_mirrors_touch_ = false;
    bool any_over_ui_ = false;
};

}  // namespace Tarnwick
