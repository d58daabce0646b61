#include "engine/content/ContentStore.h"

#include <algorithm>
#include <map>

#include "engine/content/Fields.h"

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {
std::map<std::string, ContentStore::FileLoader>& FileLoaders() {
    static std::map<std::string, ContentStore::FileLoader> loaders;
    return loaders;
}

std::vector<std::function<void(const ContentStore&)>>& UnloadHandlers() {
    static std::vector<std::function<void(const ContentStore&)>> handlers;
    return handlers;
}
}  // namespace

void Asset::Read(const JsonValue& root, ReadContext& ctx) {
    type_->ReadObject(type_->self(this), root, ctx, {"$type"});
}

void ContentStore::RegisterFileKind(const std::string& extension, FileLoader loader) {
    FileLoaders()[extension] = std::move(loader);
}

ContentStore::ContentStore(fs::path root) {
    auto files = std::make_shared<FileSource>();
    std::string error;
    if (!files->Mount(root, error)) mount_error_ = root.generic_string() + ":0: " + error;
    files_ = std::move(files);
}
ContentStore::ContentStore(std::shared_ptr<const FileSource> files) : files_(std::move(files)) {
    if (!files_) files_ = std::make_shared<FileSource>();
}
ContentStore::~ContentStore() {
    for (auto& handler : UnloadHandlers()) handler(*this);
}

void ContentStore::AddUnloadHandler(std::function<void(const ContentStore&)> handler) {
    UnloadHandlers().push_back(std::move(handler));
}

Asset* ContentStore::Add(std::unique_ptr<Asset> asset, const std::string& id, const std::string& file) {
    auto it = by_id_.find(id);
    if (it != by_id_.end()) {
        errors_.push_back(file + ":1: asset id '" + id + "' is already used by " + it->second->SourceFile());
        return nullptr;
    }
    asset->asset_id_ = id;
    asset->source_file_ = file;
    asset->store_ = this;
    Asset* raw = asset.get();
    assets_.push_back(std::move(asset));
    by_id_[id] = raw;
    return raw;
}

bool ContentStore::LoadAll() {
    if (!mount_error_.empty()) {
        errors_.push_back(mount_error_);
        return false;
    }
    if (files_->MountCount() == 0) {
        if (errors_.empty()) errors_.push_back("content:0: content folder not found");
        return false;
    }
    // Content paths sort as plain strings, so that the load order is the same from a folder
    // and from a pack.
    const std::vector<std::string> files = files_->List();

    struct Pending {
        Asset* asset;
        const JsonValue* json;
    };
    std::vector<Pending> pending;

    // Pass 1: make every asset, so that references between them resolve regardless of order.
    for (const std::string& rel : files) {
        const std::string file = files_->Describe(rel);
        const size_t name_at = rel.rfind('/') + 1;  // npos + 1 is 0
        const size_t dot = rel.rfind('.');
        const std::string ext = dot != std::string::npos && dot > name_at ? rel.substr(dot) : "";
        const std::string id = rel.substr(0, rel.size() - ext.size());
        ReadContext ctx;
        ctx.file = file;
        ctx.errors = &errors_;
        ctx.store = this;
        auto loader = FileLoaders().find(ext);
        if (ext != ".json" && loader == FileLoaders().end()) {
            // Kinds without a loader are found by id; their bytes are read by whoever uses them.
            auto asset = std::make_unique<FileAsset>();
            asset->content_path_ = rel;
            if (Asset* a = Add(std::move(asset), id, file)) a->loaded_ = true;
            continue;
        }
        std::string text, read_error;
        if (!files_->Read(rel, text, read_error)) {
            errors_.push_back(file + ":0: " + read_error);
            continue;
        }
        if (ext != ".json") {
            std::unique_ptr<Asset> asset = loader->second(rel, std::move(text), ctx);
            if (asset) {
                if (Asset* a = Add(std::move(asset), id, file)) a->loaded_ = ctx.error_count == 0;
            }
            continue;
        }
        JsonParseResult parsed = ParseJson(text);
        if (!parsed.value) {
            errors_.push_back(file + ":" + std::to_string(parsed.line) + ": " + parsed.error);
            continue;
        }
        const JsonValue* type_name = parsed.value->Find("$type");
        if (!parsed.value->IsObject() || !type_name || !type_name->IsString()) {
            errors_.push_back(file + ":" + std::to_string(parsed.value->line) +
                              ": an asset file needs \"$type\" naming its kind");
            continue;
        }
        const TypeInfo* type = TypeRegistry::Get().Find(type_name->string, TypeInfo::Kind::Asset);
        if (!type) {
            errors_.push_back(file + ":" + std::to_string(type_name->line) + ": unknown asset type '" +
                              type_name->string + "'");
            continue;
        }
        std::unique_ptr<Object> made = type->create();
        std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
        asset->type_ = type;
        Asset* a = Add(std::move(asset), id, file);
        if (!a) continue;
        documents_.push_back(std::move(parsed.value));
        pending.push_back({a, documents_.back().get()});
    }

    // Pass 2: settings. Pass 3: checks that need every asset read.
    std::vector<int> error_counts(pending.size(), 0);
    for (size_t i = 0; i < pending.size(); ++i) {
        ReadContext ctx;
        ctx.file = pending[i].asset->SourceFile();
        ctx.errors = &errors_;
        ctx.store = this;
        pending[i].asset->Read(*pending[i].json, ctx);
        error_counts[i] = ctx.error_count;
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        ReadContext ctx;
        ctx.file = pending[i].asset->SourceFile();
        ctx.errors = &errors_;
        ctx.store = this;
        pending[i].asset->OnLoaded(ctx);
        pending[i].asset->loaded_ = error_counts[i] + ctx.error_count == 0;
    }
    return errors_.empty();
}

const Asset* ContentStore::FindAny(std::string_view id) const {
    auto it = by_id_.find(std::string(id));
    return it == by_id_.end() ? nullptr : it->second;
}

const Asset* ContentStore::Find(std::string_view id) const {
    const Asset* a = FindAny(id);
    return a && a->IsLoaded() ? a : nullptr;
}

std::vector<const Asset*> ContentStore::InFolder(std::string_view folder) const {
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<const Asset*> out;
    for (auto& a : assets_)
        if (a->IsLoaded() && a->AssetId().compare(0, prefix.size(), prefix) == 0) out.push_back(a.get());
    return out;
}

}  // namespace Tarnwick
