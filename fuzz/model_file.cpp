// libFuzzer target: the glTF model loader on arbitrary bytes, read as text glTF and as binary
// glb. A refusal has a reason; an accepted model keeps every index in bounds: triangle indices
// within their vertices, skinned vertices naming joints of their skin, joints naming nodes,
// nodes naming earlier parents, and animation tracks that sample to finite values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Model.h"

namespace {
void Check(bool ok, const Tarnwick::Model& model, const std::string& error) {
    using namespace Tarnwick;
    if (!ok) {
        if (error.empty()) std::abort();
        return;
    }
    const auto& nodes = model.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent >= static_cast<int>(i)) std::abort();
    for (const auto& skin : model.Skins()) {
        if (skin.joints.empty() || skin.joints.size() > Model::kMaxJoints) std::abort();
        if (skin.inverse_bind.size() != skin.joints.size()) std::abort();
        for (int j : skin.joints)
            if (j < 0 || static_cast<size_t>(j) >= nodes.size()) std::abort();
    }
    for (const auto& part : model.Parts()) {
        const Mesh& mesh = *part.mesh;
        for (uint32_t i : mesh.indices)
            if (i >= mesh.vertices.size()) std::abort();
        if (part.skin < 0) continue;
        if (static_cast<size_t>(part.skin) >= model.Skins().size() ||
            mesh.skin.size() != mesh.vertices.size())
            std::abort();
        const size_t joints = model.Skins()[static_cast<size_t>(part.skin)].joints.size();
        for (const auto& sw : mesh.skin)
            for (int c = 0; c < 4; ++c)
                if (sw.weights[c] > 0.f && sw.joints[c] >= joints) std::abort();
    }
    for (const auto& clip : model.Animations())
        for (const auto& track : clip->tracks) {
            const Vec4 v = track.Sample(clip->length * 0.5f);
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
                std::abort();
        }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    Model text;
    Check(text.Load("Models/fuzz.gltf", bytes, nullptr, error), text, error);
    error.clear();
    Model binary;
    Check(binary.Load("Models/fuzz.glb", bytes, nullptr, error), binary, error);
    return 0;
}
