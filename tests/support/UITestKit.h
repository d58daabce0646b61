#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIScreen.h"

namespace Tarnwick {

// Builds small interface trees in code and drives the pointer by hand.
class UITestKit {
public:
    explicit UITestKit(Scene& scene, int width = 1920, int height = 1080);
    ~UITestKit();

    Scene& scene;
    Canvas* canvas = nullptr;

    Canvas* MakeCanvas(const std::string& name, int sort_order = 0);
    // An element with a rectangle: anchors at one point (the parent's centre by default).
    RectTransform* MakeRect(const std::string& name, SceneObject* parent, const Vec2& pos, const Vec2& size,
                            const Vec2& anchor = Vec2(0.5f));
    Image* MakeImage(const std::string& name, SceneObject* parent, const Vec2& pos, const Vec2& size,
                     const Vec2& anchor = Vec2(0.5f));
    Button* MakeButton(const std::string& name, SceneObject* parent, const Vec2& pos, const Vec2& size);
    SceneObject* Root() const { return &canvas->GetSceneObject(); }

    UIEventSystem& Events() { return UIEventSystem::Of(scene); }
    // Mouse at a pixel with the given buttons held (bit 0 left, 1 right).
    void Mouse(const Vec2& pixels, unsigned held = 0) { Events().ProcessPointer(-1, pixels, held); }
    void Click(const Vec2& pixels, int button = 0) {
        Mouse(pixels, 1u << button);
        Mouse(pixels, 0);
    }
    void Tap(const Vec2& pixels, int finger = 0) {
        Events().ProcessPointer(finger, pixels, 1, true);
        Events().ProcessPointer(finger, pixels, 0, true);
    }
    // Screen pixel of a canvas position of the main canvas.
    Vec2 Pixel(const Vec2& canvas_pos) const;
};

}  // namespace Tarnwick
