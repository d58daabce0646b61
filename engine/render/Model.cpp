/*
 * Turns the bytes of a glTF file, text or binary, into parts, materials, textures, nodes, skins
 * and animation clips. Load gives tinygltf callbacks that keep file reads inside the content, then
 * builds the materials, walks the node tree, makes the meshes, and reads skins and animations
 * last. That order matters: parts look up materials by number, and skins and clips find their
 * nodes through a table that the walk fills. AccessorReader stands between these steps and the raw
 * buffers. Load stops at the first error, when some of the model's lists may already be filled.
 */
#include "engine/render/Model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include <tiny_gltf.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <stb_image.h>

#include "engine/content/ContentStore.h"
#include "engine/content/FileSource.h"
#include "engine/content/Fields.h"

namespace Tarnwick {
namespace {

// A joint number as the file wrote it: it may be fractional, negative or far past any integer.
std::string JointText(float j) {
    char text[32];
    // The float is printed as it is, because casting a value such as 1e20 to an integer first
    // would be undefined. With %g that value reads 1e+20, and six significant digits at most fit
    // easily in 32 characters.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(j));
    return text;
}

// Reads accessor element i as up to 4 floats, with every byte checked against its buffer.
class AccessorReader {
public:
    // Each early return leaves ok_ false, so callers must ask Ok() before Get or Index, which
    // check nothing themselves. An index of -1, which stands for an attribute the file lacks, ends
    // here too, so absent and broken accessors look the same.
    AccessorReader(const tinygltf::Model& m, int index) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) return;
        const auto& a = m.accessors[index];
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return;
        const auto& view = m.bufferViews[a.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return;
        const auto& buf = m.buffers[view.buffer].data;
        comps_ = tinygltf::GetNumComponentsInType(a.type);
        csize_ = tinygltf::GetComponentSizeInBytes(a.componentType);
        if (comps_ <= 0 || comps_ > 16 || csize_ <= 0) return;
        type_ = a.componentType;
        normalized_ = a.normalized;
        // A byteStride of zero means the elements are packed: three floats give a stride of 12.
        // Interleaved data gives its own stride, which may be larger than one element.
        stride_ = view.byteStride ? view.byteStride : size_t(comps_) * csize_;
        count_ = a.count;
        size_t start = view.byteOffset + a.byteOffset;
        size_t elem = size_t(comps_) * csize_;
        // The length is compared with what is left after the offset, since adding the two could
        // wrap around. A count of zero is refused here as well, which keeps count_ - 1 below from
        // underflowing.
        if (count_ == 0 || view.byteOffset > buf.size() || view.byteLength > buf.size() - view.byteOffset)
            return;
        // The count first, so that the size of the last element cannot wrap around.
        if (count_ - 1 > view.byteLength / stride_) return;
        // The last element needs room for itself only, not for a whole stride: 4 positions of 12
        // bytes at stride 32 end at start + 96 + 12, so 108 bytes are enough.
        size_t last = start + (count_ - 1) * stride_ + elem;
        if (start < view.byteOffset || last > view.byteOffset + view.byteLength || last < start) return;
        data_ = buf.data() + start;
        ok_ = true;
    }
    bool Ok() const { return ok_; }
    size_t Count() const { return ok_ ? count_ : 0; }
    int Components() const { return comps_; }
    // The caller keeps i below Count() and c below Components(). Values are copied out with memcpy
    // because nothing guarantees that the address is aligned for their type. Normalized integers
    // are scaled to the range 0 to 1, so a byte of 51 reads as 0.2.
    float Get(size_t i, int c) const {
        const uint8_t* p = data_ + i * stride_ + size_t(c) * csize_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized_ ? *p / 255.f : *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? v / 65535.f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(v);
            }
            default:
                return 0.f;
        }
    }
    // Kept apart from Get because a float holds whole numbers exactly only up to 16,777,216, and a
    // larger index would come back rounded. A component type that cannot be an index gives the
    // highest number instead of a plausible vertex such as 0.
    uint32_t Index(size_t i) const {
        const uint8_t* p = data_ + i * stride_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return ~0u;
        }
    }

private:
    // Points into the buffer of the tinygltf model, so a reader must not outlive that model.
    const uint8_t* data_ = nullptr;
    size_t stride_ = 0, count_ = 0;
    int comps_ = 0, csize_ = 0, type_ = 0;
    bool normalized_ = false, ok_ = false;
};

// Without a full matrix the parts combine as translation * rotation * scale, so a point is scaled
// first and moved last. glTF stores a quaternion as x, y, z, w while the Quat constructor takes w
// first, hence the index 3 in front. A 16-number matrix is column by column in both glTF and glm
// and is copied straight through.
Mat4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[i]);
        return m;
    }
    Mat4 m(1.f);
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The files a model names, read through the file layer. tinygltf joins its base folder and a
// URI; the base is "pack:" and the model's folder, so that anything else it tries (its "."
// fallback) is not ours and is refused.
struct UriFiles {
    const FileSource* files = nullptr;
    std::string folder;  // the model's folder in the content
    std::string prefix;  // "pack:" + folder + "/"
    std::string refused;

    // With the folder "models", "pack:models/tex/a.png" loses its prefix and "tex/a.png" is
    // resolved against the folder. An empty result means the file must not be read. A path without
    // the prefix is turned down silently, whereas a URI that does not resolve is noted in refused,
    // where the first one stays, for Load to report.
    std::string ContentPath(const std::string& joined) {
        if (joined.compare(0, prefix.size(), prefix) != 0) return "";
        std::string uri = joined.substr(prefix.size());
        std::string path = FileSource::Resolve(folder, uri);
        if (path.empty() && refused.empty())
            refused = "the URI '" + uri + "' names a file outside the content";
        return path;
    }
};

// Goes through ContentPath, so a URI that leads out of the content is recorded even when tinygltf
// only asks whether the file exists.
bool UriExists(const std::string& joined, void* user) {
    auto* u = static_cast<UriFiles*>(user);
    std::string path = u->ContentPath(joined);
    return !path.empty() && u->files && u->files->Exists(path);
}
// The path goes back unchanged, so that it still begins with the prefix ContentPath looks for.
std::string UriExpand(const std::string& path, void*) {
    return path;
}
bool UriRead(std::vector<unsigned char>* out, std::string* err, const std::string& joined, void* user) {
    auto* u = static_cast<UriFiles*>(user);
    std::string path = u->ContentPath(joined), bytes, error;
    // The word "refused" is used when there is no error text, as when the path was turned down and
    // no read was tried.
    if (path.empty() || !u->files || !u->files->Read(path, bytes, error)) {
        if (err) *err = error.empty() ? "refused" : error;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}
bool UriWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models never write files";
    return false;
}

// Pictures of a model, with their size checked before any pixel is decoded.
bool DecodeImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, n = 0;
    std::string why;
    // The size is tested first because casting a negative one to size_t would make it a huge
    // length.
    if (size <= 0 || !Texture::Inspect(bytes, size_t(size), 8192, w, h, why)) {
        if (err) *err += "a model's picture cannot be decoded: " + why + "\n";
        return false;
    }
    // The 4 asks stb for four channels whatever the picture holds, so n, the file's own channel
    // count, goes unused and component is set to 4 below.
    unsigned char* px = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
    if (!px) {
        if (err) *err += "a model's picture cannot be decoded\n";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

// A node's local placement as translation, rotation and scale (a matrix is taken apart).
void NodeTRS(const tinygltf::Node& n, Model::Node& out) {
    // Position, rotation and scale that the node does not give keep the defaults of out. A matrix
    // that cannot be taken apart, such as one that flattens an axis to zero, keeps its translation
    // only, with no rotation and a scale of 1. Skew and perspective are read because glm returns
    // them, and are then dropped.
    if (n.matrix.size() == 16) {
        Mat4 m = NodeMatrix(n);
        Vec3 skew;
        Vec4 perspective;
        if (!glm::decompose(m, out.scale, out.rotation, out.position, skew, perspective)) {
            out.position = Vec3(m[3]);
            out.rotation = Quat(1.f, 0.f, 0.f, 0.f);
            out.scale = Vec3(1.f);
        }
        return;
    }
    if (n.translation.size() == 3) out.position = Vec3(n.translation[0], n.translation[1], n.translation[2]);
    if (n.rotation.size() == 4) {
        Quat q(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]));
        // A quaternion this close to zero has no usable direction and becomes no rotation. A
        // longer one is brought to unit length, so x, y, z, w of 0, 0, 0, 2 becomes 0, 0, 0, 1.
        out.rotation = glm::length(q) > 1e-6f ? glm::normalize(q) : Quat(1.f, 0.f, 0.f, 0.f);
    }
    if (n.scale.size() == 3) out.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
}

// Joints and inverse bind matrices of every skin, each joint a node of the scene.
bool ReadSkins(const tinygltf::Model& m, const std::vector<int>& node_of, std::vector<Model::Skin>& out,
               std::string& error) {
    for (size_t s = 0; s < m.skins.size(); ++s) {
        const auto& gs = m.skins[s];
        const std::string at = "skin " + std::to_string(s) + ": ";
        if (gs.joints.empty() || gs.joints.size() > Model::kMaxJoints) {
            error = at + "has " + std::to_string(gs.joints.size()) + " joints; 1 to " +
                    std::to_string(Model::kMaxJoints) + " are supported";
            return false;
        }
        Model::Skin skin;
        for (int j : gs.joints) {
            // node_of holds -1 for a node the walk in Load did not reach, so a joint outside the
            // chosen scene is an error here and not an index of -1 into the nodes.
            if (j < 0 || static_cast<size_t>(j) >= node_of.size() || node_of[static_cast<size_t>(j)] < 0) {
                error = at + "joint " + std::to_string(j) + " is not a node of the scene";
                return false;
            }
            // Joints are stored as indices into the model's own nodes: if the file's node 7 was
            // the third one walked, its joint is stored as 2.
            skin.joints.push_back(node_of[static_cast<size_t>(j)]);
        }
        // The identity stays in place when the file gives no inverse bind matrices, which is the
        // meaning glTF gives to leaving them out.
        skin.inverse_bind.assign(skin.joints.size(), Mat4(1.f));
        if (gs.inverseBindMatrices >= 0) {
            AccessorReader ibm(m, gs.inverseBindMatrices);
            // More matrices than joints are accepted and the rest ignored; fewer would leave a
            // joint without its own.
            if (!ibm.Ok() || ibm.Components() != 16 || ibm.Count() < skin.joints.size()) {
                error = at + "its inverse bind matrices do not cover its joints";
                return false;
            }
            for (size_t j = 0; j < skin.joints.size(); ++j)
                for (int c = 0; c < 16; ++c) {
                    const float f = ibm.Get(j, c);
                    if (!std::isfinite(f)) {
                        error = at + "an inverse bind matrix is not finite";
                        return false;
                    }
                    glm::value_ptr(skin.inverse_bind[j])[c] = f;
                }
        }
        // A skin is either added or ends the load, so positions here match the file's skin
        // numbers. The parts made earlier in Load already hold those numbers.
        out.push_back(std::move(skin));
    }
    return true;
}

// Each animation as a clip of node tracks (translation, rotation, scale; morph weights are
// not read). Paths are the nodes' name paths from the model's root.
bool ReadAnimations(const tinygltf::Model& m, const std::vector<int>& node_of,
                    const std::vector<Model::Node>& nodes, std::vector<std::unique_ptr<AnimationClip>>& out,
                    std::vector<std::string>& names, std::string& error) {
    // Counts across all animations of the file and is not reset for each clip, so the limit holds
    // for the file as a whole.
    size_t total_keys = 0;
    for (size_t a = 0; a < m.animations.size(); ++a) {
        const auto& ga = m.animations[a];
        const std::string at = "animation " + std::to_string(a) + ": ";
        auto clip = std::make_unique<AnimationClip>();
        // Core glTF has no setting for looping, so each imported clip starts out as a loop.
        clip->loop = true;
        for (size_t c = 0; c < ga.channels.size(); ++c) {
            const auto& ch = ga.channels[c];
            AnimProperty property;
            int width;
            if (ch.target_path == "translation") {
                property = AnimProperty::LocalPosition, width = 3;
            } else if (ch.target_path == "rotation") {
                property = AnimProperty::LocalRotation, width = 4;
            } else if (ch.target_path == "scale") {
                property = AnimProperty::LocalScale, width = 3;
            } else {
                // Skipped before the target and sampler are checked, so a morph weight channel
                // cannot fail the load through them.
                continue;
            }
            const int node = ch.target_node;
            if (node < 0 || static_cast<size_t>(node) >= node_of.size() ||
                node_of[static_cast<size_t>(node)] < 0) {
                error = at + "channel " + std::to_string(c) + " targets no node of the scene";
                return false;
            }
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= ga.samplers.size()) {
                error = at + "channel " + std::to_string(c) + " names no sampler";
                return false;
            }
            const auto& sampler = ga.samplers[static_cast<size_t>(ch.sampler)];
            AccessorReader in(m, sampler.input), values(m, sampler.output);
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            // A cubic spline stores in-tangent, value and out-tangent per key; the value is used.
            const size_t per_key = cubic ? 3 : 1;
            // The counts must match exactly: 5 key times need 5 values, or 15 for a cubic spline.
            // The width has to fit the property too, so a rotation with three components is
            // refused. These checks let the copy loop below read without tests of its own.
            if (!in.Ok() || in.Components() != 1 || !values.Ok() || values.Components() != width ||
                values.Count() != in.Count() * per_key) {
                error = at + "channel " + std::to_string(c) + ": its key times and values do not match";
                return false;
            }
            total_keys += in.Count();
            // Checked before the keys are allocated, so a file with too many is turned down before
            // it takes memory for them here.
            if (total_keys > AnimationClip::kMaxKeys) {
                error = at + "too many keys";
                return false;
            }
            AnimationTrack track;
            track.path = nodes[static_cast<size_t>(node_of[static_cast<size_t>(node)])].path;
            track.property = property;
            // A cubic spline also becomes Linear: its tangents are dropped and its key values are
            // joined by straight interpolation.
            track.interpolation =
                sampler.interpolation == "STEP" ? AnimInterpolation::Step : AnimInterpolation::Linear;
            track.keys.resize(in.Count());
            // For a cubic spline, key 2 owns elements 6, 7 and 8 and its value is the middle one,
            // 2 * 3 + 1 = 7. In the other modes key 2 simply reads element 2.
            for (size_t k = 0; k < in.Count(); ++k) {
                track.keys[k].time = in.Get(k, 0);
                for (int i = 0; i < width; ++i)
                    track.keys[k].value.push_back(values.Get(k * per_key + (cubic ? 1 : 0), i));
            }
            clip->tracks.push_back(std::move(track));
        }
        std::vector<std::string> problems;
        // Prepare has to leave at least one problem in the list when it fails, because front() on
        // an empty vector is undefined.
        if (!clip->Prepare(&problems)) {
            error = at + problems.front();
            return false;
        }
        // The name and the clip are added together, so one index fits both lists, which
        // FindAnimation relies on. A nameless third animation is called "animation2".
        names.push_back(ga.name.empty() ? "animation" + std::to_string(a) : ga.name);
        out.push_back(std::move(clip));
    }
    return true;
}

}  // namespace

// The path is not opened here; it only gives the folder for URIs and, by its ending, the choice
// between binary and text. With files null, data inside the glTF can still be read but separate
// files cannot. Results are appended to the model's lists, so Load belongs on a fresh Model: part
// skin numbers count from the start of the skin list.
bool Model::Load(const std::string& path, const std::string& bytes, const FileSource* files, std::string& error) {
    UriFiles uris;
    uris.files = files;
    size_t slash = path.rfind('/');
    uris.folder = slash == std::string::npos ? "" : path.substr(0, slash);
    // For "models/tree/oak.glb" the folder is "models/tree" and the prefix "pack:models/tree/".
    // The base passed to tinygltf lacks the last slash, because tinygltf puts one in when it joins
    // the URI.
    uris.prefix = "pack:" + uris.folder + "/";
    tinygltf::TinyGLTF loader;
    // The callbacks cast their user pointer back to this uris object, so it has to stay alive
    // until loading is done.
    loader.SetFsCallbacks({UriExists, UriExpand, UriRead, UriWrite, &uris});
    loader.SetImageLoader(DecodeImage, nullptr);
    tinygltf::Model m;
    std::string warn;
    const std::string base = "pack:" + uris.folder;
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    // tinygltf takes the length as an unsigned int, and the casts below would cut a larger one
    // short: 4,294,967,306 bytes would pass as 10.
    if (bytes.size() > 0xFFFFFFFFu) {
        error = "the glTF file is too large";
        return false;
    }
    bool ok = binary ? loader.LoadBinaryFromMemory(&m, &error, &warn,
                                                   reinterpret_cast<const unsigned char*>(bytes.data()),
                                                   static_cast<unsigned int>(bytes.size()), base)
                     : loader.LoadASCIIFromString(&m, &error, &warn, bytes.data(),
                                                  static_cast<unsigned int>(bytes.size()), base);
    // A refused picture is only a warning to tinygltf; a URI out of the content is an error here.
    if (!ok || !uris.refused.empty()) {
        if (!uris.refused.empty()) error = uris.refused;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        if (error.empty()) error = "cannot read the glTF file";
        return false;
    }
    // Text left over from a load that succeeded must not look like a failure; the steps below set
    // error only when they return false.
    error.clear();

    // Materials and their base colour textures.
    std::vector<const Material*> mats;
    for (const auto& gm : m.materials) {
        auto mat = std::make_unique<Material>();
        const auto& pbr = gm.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            mat->color = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                          float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
        int ti = pbr.baseColorTexture.index;
        if (ti >= 0 && ti < static_cast<int>(m.textures.size())) {
            int src = m.textures[ti].source;
            if (src >= 0 && src < static_cast<int>(m.images.size())) {
                const auto& img = m.images[src];
                // A picture that was not decoded may arrive here without pixels, since tinygltf
                // only warns about it. The material then keeps its colour and gets no texture.
                if (img.width > 0 && img.height > 0 && img.component == 4 && img.bits == 8 &&
                    img.image.size() == size_t(img.width) * img.height * 4) {
                    // glTF rows run top-down; ours bottom-up.
                    std::vector<uint8_t> px(img.image.size());
                    // Rows are copied in reverse: in a picture 4 rows high, row 0 here comes from
                    // row 3 of the file. The texture coordinates are turned over to match when the
                    // vertices are read.
                    size_t row = size_t(img.width) * 4;
                    for (int y = 0; y < img.height; ++y)
                        std::memcpy(px.data() + y * row, img.image.data() + (img.height - 1 - y) * row, row);
                    auto tex = std::make_unique<Texture>();
                    tex->SetPixels(img.width, img.height, std::move(px));
                    // The material holds a plain pointer and textures_ owns the texture. Moving
                    // the unique_ptr into the list leaves the address unchanged, so the pointer
                    // stays good.
                    mat->texture = tex.get();
                    textures_.push_back(std::move(tex));
                }
            }
        }
        mat->double_sided = gm.doubleSided;
        // Any other alphaMode, such as OPAQUE, leaves the material's defaults. Blended materials
        // get a higher render queue than masked ones.
        if (gm.alphaMode == "MASK") {
            mat->EnableKeyword("_ALPHATEST_ON");
            mat->alpha_cutoff = static_cast<float>(gm.alphaCutoff);
            mat->render_queue = 2450;
        } else if (gm.alphaMode == "BLEND") {
            mat->SetInt("_SrcBlend", 5);
            mat->SetInt("_DstBlend", 10);
            mat->SetInt("_ZWrite", 0);
            mat->EnableKeyword("_ALPHABLEND_ON");
            mat->render_queue = 3000;
        }
        // One entry per glTF material, in file order, so that a primitive's material number can
        // index mats directly.
        mats.push_back(mat.get());
        materials_.push_back(std::move(mat));
    }
    // Used by primitives that name no material or one out of range. It goes into materials_ to be
    // owned but not into mats, so no number in the file can refer to it.
    auto default_mat = std::make_unique<Material>();
    const Material* fallback = default_mat.get();
    materials_.push_back(std::move(default_mat));

    // False (with error set) for a skinned part whose joints or weights are out of bounds.
    auto add_mesh = [&](int mesh_index, const Mat4& local, int node, int skin) -> bool {
        // A mesh number out of range adds nothing and is not an error. A valid mesh adds one part
        // for each triangle primitive that can be read, and a mesh used by two nodes is built once
        // for each.
        if (mesh_index < 0 || mesh_index >= static_cast<int>(m.meshes.size())) return true;
        for (const auto& prim : m.meshes[mesh_index].primitives) {
            // A mode of -1 means unset and counts as triangles, the glTF default. Strips, fans,
            // lines and points are skipped.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            // Gives -1 for an attribute the primitive lacks, which AccessorReader turns into a
            // reader that is not Ok().
            auto find = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            AccessorReader pos(m, find("POSITION"));
            if (!pos.Ok() || pos.Components() != 3) continue;
            AccessorReader nrm(m, find("NORMAL")), uv(m, find("TEXCOORD_0")), col(m, find("COLOR_0"));
            auto mesh = std::make_shared<Mesh>();
            // The position count sets the number of vertices. Normals, texture coordinates or
            // colours with a different count are ignored as a whole, and the vertices keep the
            // defaults of Vertex for them.
            const size_t n = pos.Count();
            mesh->vertices.resize(n);
            for (size_t i = 0; i < n; ++i) {
                Vertex& v = mesh->vertices[i];
                v.position = {pos.Get(i, 0), pos.Get(i, 1), pos.Get(i, 2)};
                if (nrm.Ok() && nrm.Count() == n && nrm.Components() == 3)
                    v.normal = Math::Normalized({nrm.Get(i, 0), nrm.Get(i, 1), nrm.Get(i, 2)});
                // V is turned over to fit the bottom-up rows of the textures: 0.25 in the file
                // becomes 0.75.
                if (uv.Ok() && uv.Count() == n && uv.Components() == 2)
                    v.uv = {uv.Get(i, 0), 1.f - uv.Get(i, 1)};
                if (col.Ok() && col.Count() == n && col.Components() >= 3)
                    v.color = {col.Get(i, 0), col.Get(i, 1), col.Get(i, 2),
                               col.Components() == 4 ? col.Get(i, 3) : 1.f};
            }
            AccessorReader idx(m, prim.indices);
            if (prim.indices >= 0) {
                // A primitive whose indices cannot be read is skipped, because drawing its
                // vertices in plain order would give the wrong triangles.
                if (!idx.Ok() || idx.Components() != 1) continue;
                for (size_t i = 0; i < idx.Count(); ++i) mesh->indices.push_back(idx.Index(i));
            } else {
                // Without indices, each three vertices in a row form a triangle: 0, 1, 2, then 3,
                // 4, 5.
                for (size_t i = 0; i < n; ++i) mesh->indices.push_back(static_cast<uint32_t>(i));
            }
            int part_skin = -1;
            AccessorReader jnt(m, find("JOINTS_0")), wgt(m, find("WEIGHTS_0"));
            // The skin number is -1 or already checked by the caller, so it can index m.skins. A
            // primitive without readable joints or weights stays rigid even when its node has a
            // skin.
            if (skin >= 0 && jnt.Ok() && wgt.Ok()) {
                const size_t joint_count = m.skins[static_cast<size_t>(skin)].joints.size();
                if (jnt.Count() != n || jnt.Components() != 4 || wgt.Count() != n || wgt.Components() != 4) {
                    error = "mesh " + std::to_string(mesh_index) +
                            ": its joints and weights do not match its vertices";
                    return false;
                }
                mesh->skin.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    SkinWeights& sw = mesh->skin[i];
                    // Summed in double: four finite floats near the largest would add up to
                    // infinity and leave every weight zero.
                    double sum = 0.0;
                    for (int c = 0; c < 4; ++c) {
                        // The joint test below is written as a negation so that NaN, which fails
                        // both comparisons, is refused along with numbers out of range.
                        const float j = jnt.Get(i, c), w = wgt.Get(i, c);
                        if (!std::isfinite(w) || w < 0.f) {
                            error = "mesh " + std::to_string(mesh_index) +
                                    ": a joint weight is not a finite positive number";
                            return false;
                        }
                        // A joint with no weight may name anything; one that moves the vertex must exist.
                        if (w > 0.f && !(j >= 0.f && j < static_cast<float>(joint_count))) {
                            error = "mesh " + std::to_string(mesh_index) + ": vertex " + std::to_string(i) +
                                    " names joint " + JointText(j) +
                                    " of a skin with " + std::to_string(joint_count);
                            return false;
                        }
                        // The cast drops a fraction, so joint 2.5 becomes 2. A joint without
                        // weight is stored as 0, because its number was not checked and converting
                        // one outside the 16-bit range would be undefined.
                        sw.joints[c] = w > 0.f ? static_cast<uint16_t>(j) : 0;
                        sw.weights[c] = w;
                        sum += w;
                    }
                    // When all four weights are zero, the four joints were stored as 0 above, so
                    // the vertex follows the skin's first joint fully. Otherwise the weights are
                    // divided by their sum: 2, 1, 1, 0 become 0.5, 0.25, 0.25, 0.
                    if (sum <= 0.0) {
                        sw.weights[0] = 1.f;
                    } else {
                        for (float& w : sw.weights) w = static_cast<float>(w / sum);
                    }
                }
                part_skin = skin;
            }
            bool has_normals = nrm.Ok() && nrm.Count() == n;
            mesh->Changed();  // drops triangles with indices out of range
            // Comes after Changed so that the triangles it reads name only vertices that exist.
            if (!has_normals) mesh->RecalculateNormals();
            if (mesh->indices.empty()) continue;
            const Material* mat = prim.material >= 0 && prim.material < static_cast<int>(mats.size())
                                      ? mats[prim.material]
                                      : fallback;
            // A skinned part gets the identity because its joints place it; adding the node's own
            // placement would move it twice. The part shares ownership of its mesh but holds the
            // material as a plain pointer into this model.
            parts_.push_back({mesh, mat, part_skin >= 0 ? Mat4(1.f) : local, node, part_skin});
        }
        return true;
    };
    // Node tree: each node once (a node has one parent), so a file whose nodes name each other
    // or themselves as children cannot walk forever; depth limited against deep recursion.
    std::vector<int> node_of(m.nodes.size(), -1);  // glTF node -> index in nodes_
    // The walk only notes where meshes belong and they are built afterwards, since walk returns
    // nothing and could not pass on a failure of add_mesh.
    struct MeshAt {
        int mesh, node, skin;
        Mat4 local;
    };
    std::vector<MeshAt> meshes_at;
    std::function<void(int, const Mat4&, int, int)> walk = [&](int node, const Mat4& parent, int depth,
                                                               int parent_index) {
        // Roots have depth 0, so 65 levels are kept and deeper nodes are left out with their
        // children. Their entry in node_of stays -1, and a skin or a node animation that names one
        // of them fails later.
        if (node < 0 || node >= static_cast<int>(m.nodes.size()) || depth > 64 || node_of[node] >= 0) return;
        const auto& n = m.nodes[node];
        Node ours;
        ours.parent = parent_index;
        std::string name = n.name.empty() ? "node" + std::to_string(node) : n.name;
        // A slash separates the levels of a path, so "arm/left" becomes "arm_left" and cannot pass
        // for a child "left" of "arm".
        for (char& ch : name)
            if (ch == '/') ch = '_';
        // Siblings need names of their own for paths to find them.
        auto taken = [&](const std::string& candidate) {
            for (const Node& other : nodes_)
                if (other.parent == parent_index && other.name == candidate) return true;
            return false;
        };
        // The first sibling called "leaf" keeps its name, and later ones become "leaf_1" and
        // "leaf_2", in the order they are walked.
        if (taken(name)) {
            int k = 1;
            while (taken(name + "_" + std::to_string(k))) ++k;
            name += "_" + std::to_string(k);
        }
        ours.name = name;
        ours.path = parent_index >= 0 ? nodes_[static_cast<size_t>(parent_index)].path + "/" + name : name;
        NodeTRS(n, ours);
        const int index = static_cast<int>(nodes_.size());
        // Set before the children are walked, so a child list that leads back to this node stops
        // at the test on top. The parent is also stored before its children, so in nodes_ a
        // parent's index is lower than theirs.
        node_of[node] = index;
        nodes_.push_back(std::move(ours));
        // Built from the node's matrix and not from the parts NodeTRS made, so skew that those
        // cannot hold still reaches the placement of rigid meshes.
        Mat4 local = parent * NodeMatrix(n);
        if (n.mesh >= 0) meshes_at.push_back({n.mesh, index, n.skin, local});
        for (int c : n.children) walk(c, local, depth + 1, index);
    };
    int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (scene < static_cast<int>(m.scenes.size())) {
        for (int root : m.scenes[scene].nodes) walk(root, Mat4(1.f), 0, -1);
        for (const MeshAt& at : meshes_at) {
            // A node whose skin number is out of range is drawn as a rigid mesh at its own place.
            const bool skinned = at.skin >= 0 && at.skin < static_cast<int>(m.skins.size());
            if (!add_mesh(at.mesh, skinned ? Mat4(1.f) : at.local, at.node, skinned ? at.skin : -1))
                return false;
        }
    } else {
        // Without a scene to walk, each mesh is added once at the origin, with no node and no
        // skin. node_of is then still -1 throughout, so a file that also has skins or animated
        // nodes fails below.
        for (size_t i = 0; i < m.meshes.size(); ++i)
            if (!add_mesh(static_cast<int>(i), Mat4(1.f), -1, -1)) return false;
    }
    if (!ReadSkins(m, node_of, skins_, error)) return false;
    if (!ReadAnimations(m, node_of, nodes_, animations_, animation_names_, error)) return false;
    if (parts_.empty()) {
        error = "the glTF file has no triangle meshes";
        return false;
    }
    return true;
}

// The model is returned even when Load fails, and the failure is reported through ctx, so a result
// that is not null does not mean success.
std::unique_ptr<Model> Model::LoadFile(const std::string& path, std::string bytes, ReadContext& ctx) {
    auto model = std::make_unique<Model>();
    std::string error;
    if (!model->Load(path, bytes, ctx.store ? &ctx.store->Files() : nullptr, error)) ctx.Error(0, error);
    return model;
}

}  // namespace Tarnwick

namespace Tarnwick {

// An empty name asks for the first clip, and null means there is none to give. When two clips
// share a name the earlier one is found. The clip stays owned by the model, so the pointer must
// not outlive it.
const AnimationClip* Model::FindAnimation(std::string_view name) const {
    if (name.empty()) return animations_.empty() ? nullptr : animations_.front().get();
    for (size_t i = 0; i < animations_.size(); ++i)
        if (animation_names_[i] == name) return animations_[i].get();
    return nullptr;
}

}  // namespace Tarnwick
