#pragma once
#include "engine/core/MathUtil.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

// The one size of the screen the game is shown on, in pixels, and the safe area that notches and
// rounded corners leave free: a service of the Engine. The window sets it when it opens or is
// resized, an input script or a test sets it directly; the camera, the input and the interface
// read it whenever they need it, so they never disagree.
struct ScreenState {
    Vec2 size{1280.f, 720.f};
    Vec4 insets{0.f};  // left, bottom, right, top
};

class Screen {
public:
    static Vec2 Size() { return State().size; }
    static int Width() { return static_cast<int>(State().size.x); }
    static int Height() { return static_cast<int>(State().size.y); }
    // At least a pixel each way.
    static void SetSize(int width, int height);
    // Insets in pixels from the left, bottom, right and top edges.
    static void SetSafeAreaInsets(const Vec4& left_bottom_right_top);
    static Vec4 SafeAreaInsets() { return State().insets; }
    // The safe area in pixels; never smaller than a point.
    static UIRect SafeArea();
    // 1280 x 720 without insets.
    static void Reset() { State() = ScreenState(); }

private:
    static ScreenState& State();
};

}  // namespace Tarnwick
