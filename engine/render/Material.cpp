/*
 * Keeps blend state and keywords by name, in containers that OnLoaded fills from the content
 * fields and that setters change afterwards. Setters leave the content fields untouched, so those
 * can lag behind.
 */
#include "engine/render/Material.h"

namespace Tarnwick {

void Material::SetInt(const std::string& name, int value) {
    ints_[name] = value;
}

int Material::GetInt(const std::string& name, int fallback) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? fallback : it->second;
}

void Material::EnableKeyword(const std::string& keyword) {
    enabled_.insert(keyword);
}
void Material::DisableKeyword(const std::string& keyword) {
    enabled_.erase(keyword);
}

// Copies field by field, so a new setting must be added here and in SameAs.
std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    m->shader = shader;
    m->color = color;
    m->texture = texture;
    m->alpha_cutoff = alpha_cutoff;
    m->double_sided = double_sided;
    m->world_uv_scale = world_uv_scale;
    m->render_queue = render_queue;
    m->src_blend_ = src_blend_;
    m->dst_blend_ = dst_blend_;
    m->z_write_ = z_write_;
    m->keywords_ = keywords_;
    m->ints_ = ints_;
    m->enabled_ = enabled_;
    return m;
}

// Textures compare by pointer; the content fields are left out because ints_ and enabled_ hold the
// live values.
bool Material::SameAs(const Material& o) const {
    return shader == o.shader && color == o.color && texture == o.texture && alpha_cutoff == o.alpha_cutoff &&
           double_sided == o.double_sided && world_uv_scale == o.world_uv_scale && render_queue == o.render_queue && ints_ == o.ints_ &&
           enabled_ == o.enabled_;
}

// Overwrites three properties but only adds keywords, so a second call would undo SetInt changes
// to those three.
void Material::OnLoaded(ReadContext& ctx) {
    ints_["_SrcBlend"] = src_blend_;
    ints_["_DstBlend"] = dst_blend_;
    ints_["_ZWrite"] = z_write_;
    for (auto& k : keywords_) enabled_.insert(k);
}

}  // namespace Tarnwick
