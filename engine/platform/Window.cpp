/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into calls on Input.
 * UpdateSize measures the window both in its own units and in drawable pixels, and publishes the
 * pixel size through Screen. It runs at the end of Open and again on size events, so PollEvents
 * has a current scale for converting mouse positions. Pointer and touch positions leave here in
 * pixels counted from the bottom-left corner, which is how Camera reads screen points.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"

namespace Tarnwick {
namespace {

// Letters, digits and F1 to F12 are mapped by their distance from the first of the run, so the Key
// enumerators of each run must stay consecutive and in the same order. SDLK_c, for example, is 2
// past SDLK_a and becomes Key::A + 2. Keycodes follow the keyboard layout, not the physical
// position. A key not covered gives Key::None, which PollEvents still hands to Input.
Key FromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        default:
            return Key::None;
    }
}

// SDL counts left, middle, right as 1, 2, 3, while Input gets left 0, right 1, middle 2, so
// subtracting one would swap two buttons. The -1 for other buttons tells PollEvents to drop the
// press.
int FromSdlButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

Window::Window() = default;

// The context goes before the window it was made for, and the video system last. Testing window_
// before quitting keeps the count of SDL starts and stops even, since a failed Open has already
// undone its own start.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const std::string& title, int width, int height, bool visible, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Stored only once both exist. After a failure IsOpen stays false and the destructor finds
    // nothing to release.
    window_ = w;
    context_ = ctx;
    // Applies to the current context, which SDL_GL_CreateContext has just set. A visible window
    // waits for the display's refresh when swapping; a hidden one does not wait.
    SDL_GL_SetSwapInterval(visible ? 1 : 0);
    UpdateSize();
    return true;
}

// A window of 800 by 600 units with a drawable of 1600 by 1200 pixels gets a scale of 2 on both
// axes. If SDL reports no drawable size, the window size stands in and the scale becomes 1.
void Window::UpdateSize() {
    auto* w = static_cast<SDL_Window*>(window_);
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &pixel_width_, &pixel_height_);
    if (pixel_width_ <= 0 || pixel_height_ <= 0) {
        pixel_width_ = ww;
        pixel_height_ = wh;
    }
    pixel_scale_x_ = ww > 0 ? float(pixel_width_) / ww : 1.f;
    pixel_scale_y_ = wh > 0 ? float(pixel_height_) / wh : 1.f;
    Screen::SetSize(pixel_width_, pixel_height_);
}

// Drains the whole queue even after a quit event, so input queued behind it still reaches Input
// before false is returned.
bool Window::PollEvents() {
    bool keep = true;
    SDL_Event e;
    // Window coordinates (top-left, y down) to pixels from the bottom-left.
    auto pixel = [&](float x, float y) {
        // With a scale of 2 and a drawable 1200 pixels high, a mouse position of (100, 50) becomes
        // (200, 1200 - 100) = (200, 1100).
        return Vec2(x * pixel_scale_x_, static_cast<float>(pixel_height_) - y * pixel_scale_y_);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keep = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Repeats made by holding a key are dropped, so Input sees one press and one
                // release.
                if (!e.key.repeat) Input::SetKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::SetPointer(pixel(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
                // The pointer moves before the button changes, so a press is seen at the place of
                // the click even without a motion event ahead of it.
                Input::SetPointer(pixel(float(e.button.x), float(e.button.y)));
                if (int b = FromSdlButton(e.button.button); b >= 0)
                    Input::SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEWHEEL:
                Input::AddScroll(Vec2(float(e.wheel.x), float(e.wheel.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window from the top-left, so they
                // are scaled by the pixel size directly: (0.5, 0.25) on 1600 by 1200 becomes (800,
                // 900).
                Vec2 p(e.tfinger.x * pixel_width_, (1.f - e.tfinger.y) * pixel_height_);
                // SDL's finger id has 64 bits; the mask keeps the low 31, so the int is not
                // negative.
                int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
                if (e.type == SDL_FINGERDOWN)
                    Input::TouchDown(id, p);
                else if (e.type == SDL_FINGERMOTION)
                    Input::TouchMove(id, p);
                else
                    Input::TouchUp(id);
                break;
            }
            default:
                break;
        }
    }
    return keep;
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace Tarnwick
