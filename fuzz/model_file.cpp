// libFuzzer target: the glTF model loader on arbitrary bytes, as a binary ".glb" when the first
// byte is odd, else as a ".gltf" text. A refusal has a reason; an accepted model has triangle
// parts whose every index names one of its vertices.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Model.h"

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
    for (const auto& part : model.Parts()) {
        if (!part.mesh || !part.material || part.mesh->indices.size() % 3 != 0) std::abort();
        for (uint32_t i : part.mesh->indices)
            if (i >= part.mesh->vertices.size()) std::abort();
    }
    return 0;
}
