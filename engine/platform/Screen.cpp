/*
 * Reads and changes the screen size and insets held by the current engine's ScreenState service,
 * clamping what it is given.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Engine.h"

namespace Tarnwick {

ScreenState& Screen::State() {
    return Engine::CurrentService<ScreenState>();
}

void Screen::SetSize(int width, int height) {
    State().size = Vec2(width > 0 ? width : 1, height > 0 ? height : 1);
}

void Screen::SetSafeAreaInsets(const Vec4& left_bottom_right_top) {
    State().insets = glm::max(left_bottom_right_top, Vec4(0.f));
}

UIRect Screen::SafeArea() {
    const ScreenState& s = State();
    UIRect r{{s.insets.x, s.insets.y}, {s.size.x - s.insets.z, s.size.y - s.insets.w}};
    // With width 100, left inset 80 and right inset 40, max.x is 60 and is raised to 80.
    r.max = glm::max(r.max, r.min);
    return r;
}

}  // namespace Tarnwick
