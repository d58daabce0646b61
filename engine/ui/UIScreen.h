#pragma once
#include "engine/core/MathUtil.h"
#include "engine/ui/UIRect.h"

namespace Tarnwick {

// The screen the interface is laid out on: its size in pixels and the safe area that notches
// and rounded corners leave free. The window layer sets it (tests set it directly).
class UIScreen {
public:
    static Vec2 Size() { return size_; }
    static int Width() { return static_cast<int>(size_.x); }
    static int Height() { return static_cast<int>(size_.y); }
    static void SetSize(int width, int height) {
        size_ = Vec2(width > 0 ? width : 1, height > 0 ? height : 1);
    }
    // Insets in pixels from the left, bottom, right and top edges.
    static void SetSafeAreaInsets(const Vec4& left_bottom_right_top) {
        insets_ = glm::max(left_bottom_right_top, Vec4(0.f));
    }
    static Vec4 SafeAreaInsets() { return insets_; }
    // The safe area in pixels; never smaller than a point.
    static UIRect SafeArea() {
        UIRect r{{insets_.x, insets_.y}, {size_.x - insets_.z, size_.y - insets_.w}};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    static void Reset() {
        size_ = Vec2(1280.f, 720.f);
        insets_ = Vec4(0.f);
    }

private:
    static inline Vec2 size_{1280.f, 720.f};
    static inline Vec4 insets_{0.f};
};

}  // namespace Tarnwick
