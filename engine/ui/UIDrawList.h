#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/ui/UIMesh.h"

namespace Tarnwick {

class Scene;

struct UIDrawVertex {
    Vec4 clip{0.f};  // clip-space position
    Vec2 uv{0.f};
    Color color;
};

// Consecutive triangles drawn with one call.
struct UIDrawCommand {
    UITextureKind kind = UITextureKind::None;
    const void* texture = nullptr;
    float glyph_edge = 0.5f;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    bool depth_test = false;  // world canvases hide behind the scene
};

// Every canvas of a scene as triangles in clip space, in drawing order; built without GL so
// that what the interface draws can be checked headless.
struct UIDrawList {
    std::vector<UIDrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawCommand> commands;
    size_t graphics = 0;  // graphics that added triangles

    void Clear();
    // Lays out and collects every canvas of the scene (see Canvas::DrawOrder).
    void Build(Scene& scene);
};

}  // namespace Tarnwick
