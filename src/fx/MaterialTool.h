#pragma once
#include "engine/content/Fields.h"

namespace Tarnwick {

class Material;

enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };
TW_ENUM_NAMES(BlendMode, {"Opaque", 0}, {"Cutout", 1}, {"Fade", 2}, {"Transparent", 3})

// Switches a lit material between opaque, cut-out, fading and transparent drawing (the build
// ghost draws with it).
class MaterialTool {
public:
    // Sets blend factors, depth writing, keywords and render queue for the mode; a mode value
    // outside 0 to 3, or no material, changes nothing.
    static void ChangeRenderMode(Material* material, BlendMode mode);
};

}  // namespace Tarnwick
