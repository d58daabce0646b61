#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FileSource.h"
#include "engine/content/Json.h"

namespace Tarnwick {

struct ReadContext;

// The content: every asset by id (its path without extension), loaded once from the file layer.
// Bad files never stop the load: each error names file and line, and the asset is skipped.
class ContentStore {
public:
    // A store of one folder or `.zip` pack.
    explicit ContentStore(std::filesystem::path root);
    // A store over mounts made elsewhere; several stores may share them (a reload beside the
    // store in use).
    explicit ContentStore(std::shared_ptr<const FileSource> files);
    ~ContentStore();
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    // Reads every file under the root. Returns true when there was no error.
    bool LoadAll();
    // Does the work that loading put off until first use (decoding pictures) for every asset,
    // so that a content check sees every error. Returns true when there was no error at all.
    bool LoadDeferred();
    const std::vector<std::string>& Errors() const { return errors_; }
    void AddError(std::string message) { errors_.push_back(std::move(message)); }
    // The file layer this store reads from; loaders read the files a file names through it.
    const FileSource& Files() const { return *files_; }
    std::shared_ptr<const FileSource> SharedFiles() const { return files_; }

    // The most objects one instantiation of a template (or one scene) may make; above it the
    // file is a content error and nothing is made. Set before LoadAll.
    static constexpr uint64_t kDefaultObjectCap = 100000;
    void SetObjectCap(uint64_t cap) { object_cap_ = cap; }
    uint64_t ObjectCap() const { return object_cap_; }

    // A loaded asset by id, or nullptr.
    const Asset* Find(std::string_view id) const;
    template <typename T>
    const T* Get(std::string_view id) const {
        return dynamic_cast<const T*>(Find(id));
    }
    // Also assets whose file had errors (references keep pointing at them).
    const Asset* FindAny(std::string_view id) const;

    // The loaded assets of type T under a folder and its subfolders, sorted by path.
    template <typename T>
    std::vector<const T*> LoadFolder(std::string_view folder) const {
        std::vector<const T*> out;
        for (const Asset* a : InFolder(folder))
            if (auto* t = dynamic_cast<const T*>(a)) out.push_back(t);
        return out;
    }
    std::vector<const Asset*> InFolder(std::string_view folder) const;
    const std::vector<std::unique_ptr<Asset>>& All() const { return assets_; }

    // Loaders for non-JSON files by extension (".png"); other files become FileAsset. A loader
    // gets the file's content path ("Models/tree.gltf") and its bytes; ctx names it in messages.
    using FileLoader =
        std::function<std::unique_ptr<Asset>(const std::string& path, std::string bytes, ReadContext& ctx)>;
    static void RegisterFileKind(const std::string& extension, FileLoader loader);

    // Runs handler whenever a store is destroyed, before its assets go, so that lists of
    // assets kept elsewhere (registries) can drop them.
    static void AddUnloadHandler(std::function<void(const ContentStore&)> handler);

private:
    uint64_t object_cap_ = kDefaultObjectCap;
    Asset* Add(std::unique_ptr<Asset> asset, const std::string& id, const std::string& file);

    std::shared_ptr<const FileSource> files_;
    std::string mount_error_;  // a refused mount of the path constructor
    std::vector<std::unique_ptr<Asset>> assets_;         // sorted by path
    std::vector<std::unique_ptr<JsonValue>> documents_;  // templates and scenes point into these
    std::unordered_map<std::string, Asset*> by_id_;
    std::vector<std::string> errors_;
};

}  // namespace Tarnwick
