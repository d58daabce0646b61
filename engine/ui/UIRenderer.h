#pragma once
#include <memory>
#include <string>

#include "engine/ui/UIDrawList.h"

namespace Tarnwick {

class Scene;

// Draws the interface over the frame the 3D renderer has just drawn (into whatever
// framebuffer is bound), with alpha blending. Needs a current GL context.
class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Compiles the shader; false with a message when the context cannot run it.
    bool Init(std::string& error);
    // Lays out every canvas of the scene on the engine's screen (Screen) and draws it into a frame
    // of width x height pixels, the screen's size.
    void Render(Scene& scene, int width, int height);
    void Draw(const UIDrawList& list, int width, int height);
    int DrawCalls() const { return draw_calls_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    UIDrawList list_;
    int draw_calls_ = 0;
};

}  // namespace Tarnwick
