#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/ui/UIRenderer.h"

namespace Tarnwick {

// An offscreen window and GL context (Mesa's software renderer) with the scene and canvas
// renderers, opened once by a screenshot suite. `ok` is false, and `error` says why, when there
// is no GL 3.3 context.
struct OffscreenContext {
    OffscreenContext(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ok = window.Open("test", width, height, false, error) && renderer.Init(error) && ui.Init(error);
    }

    // Members go in reverse order: the renderers release their GL objects before the context.
    Window window;
    GLRenderer renderer;
    UIRenderer ui;
    bool ok = false;
    std::string error;
};

}  // namespace Tarnwick
