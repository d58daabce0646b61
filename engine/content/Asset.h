#pragma once
#include <string>

#include "engine/core/Object.h"

namespace Tarnwick {

class ContentStore;
class JsonValue;
struct ReadContext;
struct TypeInfo;

// Something loaded from the content folder. Its id is its path without extension
// ("Items/wood"); the same id always gives the same object, so identity comparisons work.
// Assets live as long as their content store and never change after loading.
class Asset : public Object {
public:
    const std::string& AssetId() const { return asset_id_; }
    const std::string& SourceFile() const { return source_file_; }
    const TypeInfo* GetTypeInfo() const { return type_; }
    // False when the file had errors; such an asset is left out of folder listings and lookups.
    bool IsLoaded() const { return loaded_; }
    // The store this asset was loaded by (its references resolve there).
    const ContentStore* Store() const { return store_; }

    // Reads the asset's settings from its JSON file. Default: the registered field table.
    virtual void Read(const JsonValue& root, ReadContext& ctx);
    // True when Read changes nothing but this asset and only looks other assets up, so that the
    // store may read it on a worker thread beside others. Default: false (read in file order).
    virtual bool ReadsOnlyItself() const { return false; }
    // After every asset of the content folder has been read: check and derive. Default: nothing.
    virtual void OnLoaded(ReadContext& ctx) {}
    // Work that loading put off until first use (decoding a picture), done now, reporting what
    // fails to ctx. Default: nothing.
    virtual void LoadDeferred(ReadContext& ctx) {}

private:
    friend class ContentStore;
    std::string asset_id_;
    std::string source_file_;
    const TypeInfo* type_ = nullptr;
    const ContentStore* store_ = nullptr;
    bool loaded_ = false;
};

// A non-JSON file of the content whose kind has no loader of its own; its bytes are read
// through the store's file layer at `ContentPath()` by whoever uses it.
class FileAsset : public Asset {
public:
    const std::string& Path() const { return SourceFile(); }
    const std::string& ContentPath() const { return content_path_; }

private:
    friend class ContentStore;
    std::string content_path_;
};

}  // namespace Tarnwick
