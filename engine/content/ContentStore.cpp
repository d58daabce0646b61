#include "engine/content/ContentStore.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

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

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
}  // namespace

void Asset::Read(const JsonValue& root, ReadContext& ctx) {
    type_->ReadObject(type_->self(this), root, ctx, {"$type"});
}

void ContentStore::RegisterFileKind(const std::string& extension, FileLoader loader) {
    FileLoaders()[extension] = std::move(loader);
}

ContentStore::ContentStore(fs::path root) : root_(std::move(root)) {}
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
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) {
        errors_.push_back(root_.string() + ":0: content folder not found");
        return false;
    }
    // Each file with its path below the root, worked out once (lexically: the walk starts at
    // the root, so no file system call is needed), and sorted by it.
    std::vector<std::pair<std::string, fs::path>> files;
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec))
            files.emplace_back(it->path().lexically_relative(root_).generic_string(), it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    struct Pending {
        Asset* asset;
        const JsonValue* json;
    };
    std::vector<Pending> pending;

    // Pass 1: make every asset, so that references between them resolve regardless of order.
    for (auto& [rel, path] : files) {
        std::string file = path.generic_string();
        std::string ext = path.extension().string();
        std::string id = rel.substr(0, rel.size() - ext.size());
        if (!path.filename().string().empty() && path.filename().string()[0] == '.') continue;
        ReadContext ctx;
        ctx.file = file;
        ctx.errors = &errors_;
        ctx.store = this;
        if (ext != ".json") {
            auto loader = FileLoaders().find(ext);
            std::unique_ptr<Asset> asset =
                loader != FileLoaders().end() ? loader->second(path, ctx) : std::make_unique<FileAsset>();
            if (asset) {
                if (Asset* a = Add(std::move(asset), id, file)) a->loaded_ = ctx.error_count == 0;
            }
            continue;
        }
        std::string text;
        if (!ReadFile(path, text)) {
            errors_.push_back(file + ":0: cannot read the file");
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
