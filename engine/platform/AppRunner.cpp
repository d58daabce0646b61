/*
 * Turns the run options into a frame loop around one engine. The options are checked and the
 * window, renderer and interface opened first; each pass then polls events, replays scripted
 * input, advances the engine and, with a window open, draws and swaps. Headless and screenshot
 * runs step by the configured frame time, while other runs measure real time. The last statistics,
 * the screenshot and the closing of the audio device follow the loop.
 */
#include "engine/platform/AppRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/ContentReloader.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UIRenderer.h"

namespace Tarnwick {
namespace {

void PrintStats(const char* when, const RenderStats& s, uint64_t frame) {
    std::printf("stats %s frame %llu: draw calls %d, shadow draw calls %d, triangles %zu, objects %zu\n",
                when, static_cast<unsigned long long>(frame), s.draw_calls, s.shadow_draw_calls, s.triangles,
                s.objects);
    // A pipe or file as stdout is buffered in blocks, so without the flush the line could sit
    // unseen while the game runs on.
    std::fflush(stdout);
}

}  // namespace

int AppRunner::Run(Engine& engine, const RunOptions& o) {
    InputScript script;
    if (!o.script.empty()) {
        std::vector<std::string> errors;
        if (!script.Load(o.script, errors)) {
            for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
    }
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr,
                     "tarnwick: --screenshot renders a frame; it cannot be combined with --headless\n");
        return 2;
    }
    const bool offscreen = !o.screenshot.empty();
    const bool fixed_time = o.headless || offscreen;
    Screen::SetSize(o.width, o.height);
    Screen::SetSafeAreaInsets(Vec4(o.inset_left, o.inset_bottom, o.inset_right, o.inset_top));
    Input::Reset();

    // Destroyed in reverse order, so the interface and the renderer go before the window they draw
    // into.
    Window window;
    GLRenderer renderer;
    UIRenderer ui;
    if (!o.headless) {
        // Screenshots need no display: Mesa's software renderer draws into an offscreen surface.
        if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        // Stops at the first step that fails, whose message is then the one printed.
        if (!window.Open(o.title, o.width, o.height, !offscreen, error) || !renderer.Init(error) ||
            !ui.Init(error)) {
            std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            return 1;
        }
        // Done again so that the first frame starts with cleared input and the requested insets,
        // whatever opening the window did to them.
        Input::Reset();
        Screen::SetSafeAreaInsets(Vec4(o.inset_left, o.inset_bottom, o.inset_right, o.inset_top));
        if (!offscreen) {
            std::string audio_error;
            // A missing sound device is only logged; the game plays on in silence.
            if (!AudioDevice::OpenMixer(&audio_error)) Log::Info("no sound: " + audio_error);
        }
    }

    ContentReloader reloader(engine, o.watch);
    const auto started = std::chrono::steady_clock::now();
    const float fixed_dt = engine.Config().frame_time;
    auto last = std::chrono::steady_clock::now();
    double next_stats = 2.0;
    // A screenshot without a frame count still ends: one second of play.
    const int frames = offscreen && o.frames < 0 ? 60 : o.frames;
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        if (window.IsOpen() && !window.PollEvents()) break;
        float dt = fixed_dt;
        if (!fixed_time) {
            auto now = std::chrono::steady_clock::now();
            // A stall of 400 ms advances the game by 0.1 s only, and a pass of 0.2 ms still counts
            // as 1 ms, so the step is never zero or huge.
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.001f, 0.1f);
            last = now;
        }
        // Applied before the frame and up to the time it will reach, so input due within this step
        // is seen by it.
        script.Apply(engine.Now() + dt);
        engine.Frame(dt);
        // Files are looked at by the wall clock, so that a fixed-time run sees edits as they happen.
        reloader.Poll(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!window.IsOpen()) continue;

        // Fetched anew each pass, since the frame or a reload may have replaced the scene.
        Scene& scene = engine.CurrentScene();
        const int w = window.PixelWidth(), h = window.PixelHeight();
        RenderWorld& world = scene.GetSystem<RenderWorld>();
        if (Camera* cam = scene.FindComponent<Camera>()) {
            renderer.Render(world, *cam, w, h);
        } else {
            renderer.Clear(world.sky_color, w, h);
        }
        ui.Render(scene, w, h);  // the interface over the 3D frame, so screenshots include it
        renderer.Present(w, h);
        window.Swap();
        if (o.stats && !fixed_time && engine.Now() >= next_stats) {
            // Counted from now and not from the missed mark: a line printed at 2.03 puts the next
            // at 4.03, without a burst after a stall.
            next_stats = engine.Now() + 2.0;
            PrintStats("at", renderer.Stats(), engine.FrameCount());
        }
    }

    if (window.IsOpen() && o.stats) PrintStats("last", renderer.Stats(), engine.FrameCount());
    int code = 0;
    if (offscreen) {
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer.ReadPixels(w, h);
        std::string error;
        if (!Screenshot::WritePng(o.screenshot, w, h, px, error)) {
            std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
            // Only recorded here, so that the audio device is still closed before returning.
            code = 1;
        } else {
            std::printf("screenshot %s (%dx%d)\n", o.screenshot.c_str(), w, h);
        }
    }
    // Headless and screenshot runs get here without having opened the mixer above.
    AudioDevice::Close();
    return code;
}

}  // namespace Tarnwick
