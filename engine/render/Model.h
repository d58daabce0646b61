#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Tarnwick {

class FileSource;
struct ReadContext;

// A glTF 2.0 model of the content folder (".gltf" or ".glb"): its triangle parts, each with
// its placement in the model, its base colour and texture; its node tree, skins and animations.
class Model : public Asset {
public:
    struct Part {
        MeshPtr mesh;
        const Material* material = nullptr;  // owned by the model
        Mat4 local{1.f};                     // identity for a skinned part, which its joints place
        int node = -1;                       // the node it hangs from
        int skin = -1;                       // the skin moving it, or -1 for a rigid part
    };
    // A node of the file's scene, parents before children. `path` is its name path from the
    // model's root ("Root/Tip"), which is how animation tracks and joint objects find it.
    struct Node {
        std::string name;
        std::string path;
        int parent = -1;
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
    };
    // Joints (node indices) with their inverse bind matrices.
    struct Skin {
        std::vector<int> joints;
        std::vector<Mat4> inverse_bind;
    };
    // The most joints a skin may have: what the shaders hold in their uniforms.
    static constexpr size_t kMaxJoints = 32;

    const std::vector<Part>& Parts() const { return parts_; }
    const std::vector<Node>& Nodes() const { return nodes_; }
    const std::vector<Skin>& Skins() const { return skins_; }

    // Reads glTF bytes (binary when `path` ends in ".glb"). Buffers and images named by URI are
    // read through `files` from the model's folder and never from outside the content (none at
    // all without `files`). False with a message (errors of the file, not a crash) when it cannot.
    bool Load(const std::string& path, const std::string& bytes, const FileSource* files, std::string& error);
    static std::unique_ptr<Model> LoadFile(const std::string& path, std::string bytes, ReadContext& ctx);

    // One of the file's animations by name ("" names the first), or nullptr.
    const AnimationClip* FindAnimation(std::string_view name) const;
    const std::vector<std::unique_ptr<AnimationClip>>& Animations() const { return animations_; }

private:
    std::vector<Part> parts_;
    std::vector<Node> nodes_;
    std::vector<Skin> skins_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<std::unique_ptr<AnimationClip>> animations_;
    std::vector<std::string> animation_names_;  // by index of animations_
};

}  // namespace Tarnwick
