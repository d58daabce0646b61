#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/render/RenderWorld.h"

namespace Tarnwick {

class Camera;
class Mesh;
class Texture;

// Counts of the last rendered frame.
struct RenderStats {
    int draw_calls = 0;         // main pass
    int shadow_draw_calls = 0;  // shadow map pass
    size_t triangles = 0;       // main pass, every instance counted
    size_t objects = 0;         // items drawn in the main pass
};

// Draws a RenderWorld through OpenGL 3.3 core into an offscreen frame, which the window then
// shows (and screenshots read). Needs a current GL context; headless runs never make one.
class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders; false with a message when the context cannot run them.
    bool Init(std::string& error);
    // Renders the camera's view into the frame of width x height pixels.
    void Render(RenderWorld& world, const Camera& camera, int width, int height);
    // A frame of sky colour only (a scene without a camera).
    void Clear(const Color& color, int width, int height);
    // Copies the frame to the window's framebuffer (window size in pixels).
    void Present(int window_width, int window_height);
    // The last frame as RGBA8, rows top-down.
    std::vector<uint8_t> ReadPixels(int& width, int& height);
    const RenderStats& Stats() const { return stats_; }

    int shadow_map_size = 2048;
    float shadow_distance = 45.f;  // half the side of the square the sun's shadow covers
    float fog_start = 60.f, fog_end = 160.f;

private:
    // Each emitter's particles as instanced quads, one call per emitter, after everything else.
    void DrawParticles(const DrawList& list, const Camera& camera, const Vec3& light, const Color& fog,
                       const Vec3& eye);

    struct GpuMesh;
    struct GpuTexture;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace Tarnwick
