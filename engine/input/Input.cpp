/*
 * Holds changes as they are fed and shows queries a picture that stands still for one engine
 * frame. Feeds write into the pending state of the current engine's store, and the first key,
 * button, pointer, scroll or touch query of a frame copies it into the current state. The copy
 * also clears the edges, scroll and touch movement from the pending side, while held keys, buttons
 * and fingers carry over. Touches go through the same pointer and button feeds as a mouse, so code
 * that reads only the mouse also works with one finger.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"

namespace Tarnwick {
namespace {

constexpr int kKeys = static_cast<int>(Key::Count);

// Held state and edges are kept apart: a key pressed and released between two frames ends with
// keys false but both keys_down and keys_up set, so a short tap is still seen.
struct State {
    std::bitset<kKeys> keys, keys_down, keys_up;
    std::array<bool, Input::kButtons> buttons{}, buttons_down{}, buttons_up{};
    Vec2 pointer{0.f};
    Vec2 pointer_delta{0.f};
    Vec2 scroll{0.f};
    std::vector<Touch> touches;
};

struct Store {
    State pending;  // changes fed since the last frame began
    State current;  // what queries answer in this frame
    Vec2 last_pointer{0.f};
    // Starts at a value no real frame number has, so the first query takes over whatever is
    // pending.
    uint64_t frame = ~0ull;
    bool touch_is_button = false;  // button 0 is held because of a touch
};

Store& S() {
    return Engine::CurrentService<Store>();
}

// Takes over the pending changes once per engine frame.
const State& Current() {
    Store& s = S();
    uint64_t frame = Time::FrameCount();
    if (s.frame != frame) {
        s.frame = frame;
        // The copy comes before the clearing, or the edges would be lost. A feed that arrives
        // after this frame's first query waits for the next frame.
        s.current = s.pending;
        // Measured from takeover to takeover: a pointer at 100 last time and 130 now gives 30,
        // however many moves lay between.
        s.current.pointer_delta = s.pending.pointer - s.last_pointer;
        s.last_pointer = s.pending.pointer;
        s.pending.keys_down.reset();
        s.pending.keys_up.reset();
        s.pending.buttons_down.fill(false);
        s.pending.buttons_up.fill(false);
        s.pending.scroll = Vec2(0.f);
        for (auto& t : s.pending.touches) t.delta = Vec2(0.f);
    }
    return s.current;
}

int KeyIndex(Key key) {
    int i = static_cast<int>(key);
    return i > 0 && i < kKeys ? i : -1;
}
bool ValidButton(int b) {
    return b >= 0 && b < Input::kButtons;
}

}  // namespace

// An exact, case-sensitive match; the script parser reports Key::None as an unknown key.
Key KeyFromName(std::string_view name) {
    for (auto& e : EnumNames<Key>::Entries())
        if (name == e.name) return static_cast<Key>(e.value);
    return Key::None;
}

bool Input::GetKey(Key key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().keys[i];
}
bool Input::GetKeyDown(Key key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().keys_down[i];
}
bool Input::GetKeyUp(Key key) {
    int i = KeyIndex(key);
    return i >= 0 && Current().keys_up[i];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && Current().buttons[button];
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && Current().buttons_down[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && Current().buttons_up[button];
}
Vec2 Input::MousePosition() {
    return Current().pointer;
}
Vec2 Input::MouseScrollDelta() {
    return Current().scroll;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Mouse X") return Current().pointer_delta.x * kAxisPerPixel;
    if (name == "Mouse Y") return Current().pointer_delta.y * kAxisPerPixel;
    return 0.f;
}

int Input::TouchCount() {
    return static_cast<int>(Current().touches.size());
}
Touch Input::GetTouch(int index) {
    const State& c = Current();
    if (index < 0 || index >= static_cast<int>(c.touches.size())) return {};
    return c.touches[index];
}
int Input::ScreenWidth() {
    return Screen::Width();
}
int Input::ScreenHeight() {
    return Screen::Height();
}

void Input::SetKey(Key key, bool down) {
    int i = KeyIndex(key);
    if (i < 0) return;
    State& p = S().pending;
    // A repeated press or release is dropped, so key repeat gives no second edge.
    if (p.keys[i] == down) return;
    p.keys[i] = down;
    (down ? p.keys_down : p.keys_up)[i] = true;
}

void Input::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    State& p = S().pending;
    if (p.buttons[button] == down) return;
    p.buttons[button] = down;
    (down ? p.buttons_down : p.buttons_up)[button] = true;
}

void Input::SetPointer(const Vec2& pixels) {
    S().pending.pointer = pixels;
}
void Input::AddScroll(const Vec2& delta) {
    S().pending.scroll += delta;
}

void Input::TouchDown(int id, const Vec2& pixels) {
    Store& s = S();
    auto& ts = s.pending.touches;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Touch& t) { return t.id == id; });
    // A finger already down is moved instead, which keeps ids unique in the list.
    if (it != ts.end()) return TouchMove(id, pixels);
    ts.push_back({id, pixels, Vec2(0.f)});
    if (ts.size() == 1) {
        // The first finger drives the pointer and button 0, as a mouse would.
        SetPointer(pixels);
        s.last_pointer = pixels;  // a finger landing is no pointer motion
        // A button already held by the mouse is not claimed, so lifting the finger later leaves it
        // held.
        if (!s.pending.buttons[0]) {
            SetMouseButton(0, true);
            s.touch_is_button = true;
        }
    }
}

void Input::TouchMove(int id, const Vec2& pixels) {
    auto& ts = S().pending.touches;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (ts[i].id != id) continue;
        // Adds up over the frame: moves from 10 to 14 and on to 20 give 10.
        ts[i].delta += pixels - ts[i].position;
        ts[i].position = pixels;
        if (i == 0) SetPointer(pixels);
    }
}

void Input::TouchUp(int id) {
    Store& s = S();
    auto& ts = s.pending.touches;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Touch& t) { return t.id == id; });
    if (it == ts.end()) return;
    ts.erase(it);
    // Button 0 is let go with the last finger, not the first. While others remain, the oldest of
    // them takes over the pointer.
    if (ts.empty() && s.touch_is_button) {
        SetMouseButton(0, false);
        s.touch_is_button = false;
    } else if (!ts.empty()) {
        SetPointer(ts.front().position);
    }
}

void Input::SetScreenSize(int width, int height) {
    Screen::SetSize(width, height);
}

void Input::Reset() {
    Store& s = S();
    s = Store();
    // Both values are set, so the first frame after a reset shows no pointer motion.
    s.pending.pointer = s.last_pointer = Screen::Size() * 0.5f;
}

}  // namespace Tarnwick
