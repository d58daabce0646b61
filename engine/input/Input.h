#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/input/Key.h"

namespace Tarnwick {

// One finger on the screen; positions in pixels like the pointer.
struct Touch {
    int id = 0;
    Vec2 position{0.f};
    Vec2 delta{0.f};
};

// What the player is doing with keys, mouse and fingers, as of the current frame.
// Backends (the window's events, an input script, tests) feed changes between frames; the
// first query in a new frame takes them over, so "went down this frame" lasts exactly one frame.
// Pixels count from the bottom-left corner of the screen, y up. Each engine has its own state;
// these read and feed the current engine's.
class Input {
public:
    // Reads.
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Buttons: 0 left, 1 right, 2 middle. A touch acts as button 0.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();
    static Vec2 MouseScrollDelta();
    // "Mouse X" and "Mouse Y": pointer movement this frame, a tenth of a pixel per unit; 0 for other names.
    static float GetAxis(std::string_view name);
    static int TouchCount();
    static Touch GetTouch(int index);  // a zero touch when out of range
    // The engine's screen (Screen), which pointer positions are measured in.
    static int ScreenWidth();
    static int ScreenHeight();

    // Feeds (between frames).
    static void SetKey(Key key, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetPointer(const Vec2& pixels);
    static void AddScroll(const Vec2& delta);
    static void TouchDown(int id, const Vec2& pixels);
    static void TouchMove(int id, const Vec2& pixels);
    static void TouchUp(int id);
    static void SetScreenSize(int width, int height);  // sets the engine's screen
    // Everything released, pointer at the centre; the screen size stays.
    static void Reset();

    static constexpr int kButtons = 3;
    static constexpr float kAxisPerPixel = 0.1f;
};

}  // namespace Tarnwick
