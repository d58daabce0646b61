#pragma once
#include <string>

namespace Tarnwick {

class Engine;

// Drives an engine's frames for an executable: headless at a fixed frame time, or with a window,
// renderer, audio device and input; optionally replays an input script, prints render counts
// and writes the last frame as a PNG.
struct RunOptions {
    bool headless = false;   // no window, no GL, no audio device
    int frames = -1;         // < 0: until the window closes
    std::string screenshot;  // PNG of the last frame; renders offscreen at a fixed frame time
    std::string script;      // input script replayed into Input
    bool stats = false;      // print draw calls and triangles
    bool watch = false;      // reload the content when its files change (F5 reloads in any run)
    std::string title = "Tarnwick";
    int width = 1280, height = 720;
    // Pixels kept free of notches and rounded corners: left, bottom, right, top.
    float inset_left = 0.f, inset_bottom = 0.f, inset_right = 0.f, inset_top = 0.f;
};

class AppRunner {
public:
    // Runs the engine's current scene; returns the process exit code.
    static int Run(Engine& engine, const RunOptions& options);
};

}  // namespace Tarnwick
