#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace Tarnwick {

enum class ShaderKind { Lit = 0, Unlit = 1 };
TW_ENUM_NAMES(ShaderKind, {"Lit", 0}, {"Unlit", 1})

// How a surface is drawn: shader, base colour and texture, plus the property bag that decides
// blending and depth writing. Integer properties "_SrcBlend" and "_DstBlend" are blend factors
// (0 zero, 1 one, 2 destination colour, 3 source colour, 4 one minus destination colour,
// 5 source alpha, 6 one minus source colour, 7 destination alpha, 8 one minus destination alpha,
// 9 source alpha saturated, 10 one minus source alpha); "_ZWrite" 1 or 0. Keywords
// "_ALPHATEST_ON" (cut out below `alpha_cutoff`), "_ALPHABLEND_ON" and "_ALPHAPREMULTIPLY_ON".
// Render queue: draw order; -1 means the shader's own (2000); above 2500 counts as transparent.
class Material : public Asset {
public:
    static void Describe(Fields<Material>& f) {
        f.Field("shader", &Material::shader)
            .Field("color", &Material::color)
            .Field("texture", &Material::texture)
            .Field("alpha_cutoff", &Material::alpha_cutoff)
            .Field("double_sided", &Material::double_sided)
            .Field("world_uv_scale", &Material::world_uv_scale)
            .Field("src_blend", &Material::src_blend_)
            .Field("dst_blend", &Material::dst_blend_)
            .Field("z_write", &Material::z_write_)
            .Field("keywords", &Material::keywords_)
            .Field("render_queue", &Material::render_queue);
    }

    static constexpr int kDefaultQueue = 2000;
    static constexpr int kTransparentAbove = 2500;

    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::White();
    const Texture* texture = nullptr;
    float alpha_cutoff = 0.5f;
    bool double_sided = false;
    // Above 0: texture coordinates come from the world's x and z times this (the texture repeats
    // every 1 / world_uv_scale units), so neighbouring ground patches meet without a seam.
    float world_uv_scale = 0.f;
    int render_queue = -1;

    void SetInt(const std::string& name, int value);
    // The property's value, or `fallback` when the material has none.
    int GetInt(const std::string& name, int fallback = 0) const;
    bool HasProperty(const std::string& name) const { return ints_.count(name) != 0; }
    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const { return enabled_.count(keyword) != 0; }
    const std::set<std::string>& Keywords() const { return enabled_; }

    int RenderQueue() const { return render_queue < 0 ? kDefaultQueue : render_queue; }
    bool IsTransparent() const { return RenderQueue() > kTransparentAbove; }
    bool ZWrite() const { return GetInt("_ZWrite", 1) != 0; }
    int SrcBlend() const { return GetInt("_SrcBlend", 1); }
    int DstBlend() const { return GetInt("_DstBlend", 0); }
    bool Blends() const { return !(SrcBlend() == 1 && DstBlend() == 0); }

    // An independent copy: changing it leaves the original alone. It belongs to no content store.
    std::unique_ptr<Material> Clone() const;
    // Same settings (used to compare and in tests).
    bool SameAs(const Material& other) const;

    void OnLoaded(ReadContext& ctx) override;

private:
    // Content spellings of the property bag, folded into it once loaded.
    int src_blend_ = 1, dst_blend_ = 0, z_write_ = 1;
    std::vector<std::string> keywords_;
    std::map<std::string, int> ints_{{"_SrcBlend", 1}, {"_DstBlend", 0}, {"_ZWrite", 1}};
    std::set<std::string> enabled_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Tarnwick
