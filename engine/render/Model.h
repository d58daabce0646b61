#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Tarnwick {

class FileSource;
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

    // Reads glTF bytes (binary when `path` ends in ".glb"). Buffers and images named by URI are
    // read through `files` from the model's folder and never from outside the content (none at
    // all without `files`). False with a message (errors of the file, not a crash) when it cannot.
    bool Load(const std::string& path, const std::string& bytes, const FileSource* files, std::string& error);
    static std::unique_ptr<Model> LoadFile(const std::string& path, std::string bytes, ReadContext& ctx);

private:
    std::vector<Part> parts_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<Texture>> textures_;
};

}  // namespace Tarnwick
