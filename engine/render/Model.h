#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Tarnwick {

struct ReadContext;

// A glTF 2.0 model of the content folder (".gltf" or ".glb"): its triangle parts, each with
// its placement in the model, its base colour and texture.
class Model : public Asset {
public:
    struct Part {
        MeshPtr mesh;
        const Material* material = nullptr;  // owned by the model
        Mat4 local{1.f};
    };
    const std::vector<Part>& Parts() const { return parts_; }

    // Reads a file; false with a message (errors of the file, not a crash) when it cannot.
    bool LoadFromFile(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<Model> LoadFile(const std::filesystem::path& file, ReadContext& ctx);

private:
    std::vector<Part> parts_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<Texture>> textures_;
};

}  // namespace Tarnwick
