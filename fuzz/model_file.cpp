// libFuzzer target: the glTF model loader on arbitrary bytes, as a binary ".glb" when the first
// byte is odd, else as a ".gltf" text. A refusal has a reason. An accepted model has triangle
// parts whose every index names one of its vertices; its nodes come parents first; its skins
// name nodes and hold a bind matrix per joint; a skinned part's weights name joints of its own
// skin and add up to one; and every animation track samples to finite values at any time.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Model.h"

namespace {

bool Finite(const Tarnwick::Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    if (size == 0) return 0;
    const std::string path = (data[0] & 1) ? "Models/fuzz.glb" : "Models/fuzz.gltf";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Model model;
    std::string error;
    if (!model.Load(path, bytes, nullptr, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (model.Parts().empty()) std::abort();
    const auto& nodes = model.Nodes();
    for (size_t n = 0; n < nodes.size(); ++n)
        if (nodes[n].parent >= static_cast<int>(n)) std::abort();
    const auto& skins = model.Skins();
    for (const auto& skin : skins) {
        if (skin.joints.empty() || skin.joints.size() > Model::kMaxJoints) std::abort();
        if (skin.inverse_bind.size() != skin.joints.size()) std::abort();
        for (int j : skin.joints)
            if (j < 0 || static_cast<size_t>(j) >= nodes.size()) std::abort();
    }
    for (const auto& part : model.Parts()) {
        if (!part.mesh || !part.material || part.mesh->indices.size() % 3 != 0) std::abort();
        for (uint32_t i : part.mesh->indices)
            if (i >= part.mesh->vertices.size()) std::abort();
        // A file without a scene has parts that hang from no node.
        if (part.node < -1 || part.node >= static_cast<int>(nodes.size())) std::abort();
        if (part.skin < 0) continue;
        if (static_cast<size_t>(part.skin) >= skins.size()) std::abort();
        if (part.mesh->skin.size() != part.mesh->vertices.size()) std::abort();
        const size_t joints = skins[static_cast<size_t>(part.skin)].joints.size();
        for (const auto& sw : part.mesh->skin) {
            float sum = 0.f;
            for (int c = 0; c < 4; ++c) {
                if (sw.joints[c] >= joints || !std::isfinite(sw.weights[c]) || sw.weights[c] < 0.f) std::abort();
                sum += sw.weights[c];
            }
            // The weights move the vertex as a whole: they add up to one.
            if (std::fabs(sum - 1.f) > 1e-3f) std::abort();
        }
    }
    for (const auto& clip : model.Animations()) {
        const float length = clip->Duration();
        if (!std::isfinite(length) || length <= 0.f) std::abort();
        for (const auto& track : clip->tracks)
            for (float t : {-1.f, 0.f, 0.37f * length, length, 2.f * length + 1.f})
                if (!Finite(track.Sample(clip->ClipTime(t)))) std::abort();
    }
    return 0;
}
