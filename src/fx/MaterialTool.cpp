/*
 * Looks up a row of blend, depth, keyword and queue settings by mode and writes the whole row to
 * the material, so no setting of the previous mode lingers.
 */
#include "fx/MaterialTool.h"

#include "engine/render/Material.h"

namespace Tarnwick {
namespace {

struct ModeSettings {
    int src_blend, dst_blend, z_write;
    bool alpha_test, alpha_blend, alpha_premultiply;
    int render_queue;
};

void SetKeyword(Material& m, const char* keyword, bool on) {
    if (on)
        m.EnableKeyword(keyword);
    else
        m.DisableKeyword(keyword);
}

}  // namespace

void MaterialTool::ChangeRenderMode(Material* material, BlendMode mode) {
    // The mode is the row index, so the rows must stay in the order of the BlendMode values.
    static const ModeSettings kModes[] = {
        {1, 0, 1, false, false, false, -1},    // Opaque: the shader's own queue
        {1, 0, 1, true, false, false, 2450},   // Cutout
        {5, 10, 0, false, true, false, 3000},  // Fade
        {1, 10, 0, false, false, true, 3000},  // Transparent
    };
    const int index = static_cast<int>(mode);
    if (!material || index < 0 || index > 3) return;
    const ModeSettings& s = kModes[index];
    material->SetInt("_SrcBlend", s.src_blend);
    material->SetInt("_DstBlend", s.dst_blend);
    material->SetInt("_ZWrite", s.z_write);
    // Keywords are switched off as well as on: going from Fade to Cutout must clear _ALPHABLEND_ON
    // while setting _ALPHATEST_ON.
    SetKeyword(*material, "_ALPHATEST_ON", s.alpha_test);
    SetKeyword(*material, "_ALPHABLEND_ON", s.alpha_blend);
    SetKeyword(*material, "_ALPHAPREMULTIPLY_ON", s.alpha_premultiply);
    material->render_queue = s.render_queue;
}

}  // namespace Tarnwick
