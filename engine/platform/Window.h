#pragma once
#include <memory>
#include <string>

namespace Tarnwick {

// The game's window with an OpenGL 3.3 core context, and the source of input events.
// With SDL_VIDEODRIVER=offscreen it renders without a display (screenshots in CI).
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current; false with a message when it cannot.
    bool Open(const std::string& title, int width, int height, bool visible, std::string& error);
    // Feeds the pending events into Input; false once the player asked to quit.
    bool PollEvents();
    void Swap();
    // Drawable size in pixels (may differ from the window size on high-density screens).
    int PixelWidth() const { return pixel_width_; }
    int PixelHeight() const { return pixel_height_; }
    bool IsOpen() const { return window_ != nullptr; }

private:
    void UpdateSize();
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    int pixel_width_ = 0, pixel_height_ = 0;
    float pixel_scale_x_ = 1.f, pixel_scale_y_ = 1.f;
};

}  // namespace Tarnwick
