#include "engine/content/ContentStore.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <thread>

#include "engine/content/Fields.h"

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {
using LoaderMap = std::map<std::string, ContentStore::FileLoader>;
LoaderMap& FileLoaders() {
    static LoaderMap loaders;
    return loaders;
}

// Runs work(0) to work(count - 1), on a few threads when there are at least `per_thread` items
// for each (below that a thread costs more than it saves). The calling thread first runs
// `meanwhile`, if any, then shares the rest of the work.
constexpr size_t kItemsPerThread = 24;
void ForEachOnThreads(size_t count, const std::function<void(size_t)>& work, size_t per_thread = kItemsPerThread,
                      const std::function<void()>& meanwhile = {}) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>({4, cores, count / per_thread});
    if (threads <= 1) {
        if (meanwhile) meanwhile();
        for (size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    if (meanwhile) meanwhile();
    run();
    for (auto& h : helpers) h.join();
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
    // The documents are many small blocks each and independent of each other: freed on the
    // same few threads that parsed them.
    ForEachOnThreads(documents_.size(), [&](size_t i) { documents_[i].reset(); });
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
    const std::vector<FileSource::Entry> files = files_->ListEntries();

    // The bytes of every file read by a loader, and the JSON documents read and parsed; the
    // JSON files are independent of each other and are read and parsed on a few threads. Everything else below runs in file
    // order, so that assets and messages come out the same as from one thread.
    struct FileRead {
        std::string id, ext, file, text, error;
        LoaderMap::const_iterator loader;
        bool read = false;
        JsonParseResult parsed;
    };
    std::vector<FileRead> reads(files.size());
    std::vector<size_t> json_files, loaded_files;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& rel = files[i].path;
        FileRead& r = reads[i];
        r.file = files_->Describe(files[i]);
        const size_t name_at = rel.rfind('/') + 1;  // npos + 1 is 0
        const size_t dot = rel.rfind('.');
        r.ext = dot != std::string::npos && dot > name_at ? rel.substr(dot) : "";
        r.id = rel.substr(0, rel.size() - r.ext.size());
        r.loader = FileLoaders().find(r.ext);
        if (r.ext != ".json" && r.loader == FileLoaders().end()) continue;  // read by whoever uses it
        (r.ext == ".json" ? json_files : loaded_files).push_back(i);
    }
    // The other loaders' files (sounds, pictures, models) are read on this thread meanwhile.
    ForEachOnThreads(
        json_files.size(),
        [&](size_t k) {
            FileRead& r = reads[json_files[k]];
            r.read = files_->Read(files[json_files[k]], r.text, r.error);
            if (!r.read) return;
            r.parsed = ParseJson(r.text);
            std::string().swap(r.text);
        },
        kItemsPerThread, [&] {
            for (size_t i : loaded_files) reads[i].read = files_->Read(files[i], reads[i].text, reads[i].error);
        });

    struct Pending {
        Asset* asset;
        const JsonValue* json;
    };
    std::vector<Pending> pending;

    // Pass 1: make every asset, so that references between them resolve regardless of order.
    for (size_t i = 0; i < files.size(); ++i) {
        FileRead& r = reads[i];
        const std::string& rel = files[i].path;
        const std::string& file = r.file;
        const std::string& id = r.id;
        ReadContext ctx;
        ctx.file = file;
        ctx.errors = &errors_;
        ctx.store = this;
        if (r.ext != ".json" && r.loader == FileLoaders().end()) {
            // Kinds without a loader are found by id; their bytes are read by whoever uses them.
            auto asset = std::make_unique<FileAsset>();
            asset->content_path_ = rel;
            if (Asset* a = Add(std::move(asset), id, file)) a->loaded_ = true;
            continue;
        }
        if (!r.read) {
            errors_.push_back(file + ":0: " + r.error);
            continue;
        }
        if (r.ext != ".json") {
            std::unique_ptr<Asset> asset = r.loader->second(rel, std::move(r.text), ctx);
            if (asset) {
                if (Asset* a = Add(std::move(asset), id, file)) a->loaded_ = ctx.error_count == 0;
            }
            continue;
        }
        JsonParseResult& parsed = r.parsed;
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

    // Pass 2: settings. The assets that read only themselves are read on a few threads while
    // this one reads the others in file order. Each asset's messages go to a list of its own, and
    // the lists join in file order, so they come out as from one thread.
    // Pass 3: checks that need every asset read.
    std::vector<int> error_counts(pending.size(), 0);
    std::vector<std::vector<std::string>> read_errors(pending.size());
    std::vector<size_t> alone, in_order;
    for (size_t i = 0; i < pending.size(); ++i)
        (pending[i].asset->ReadsOnlyItself() ? alone : in_order).push_back(i);
    auto read = [&](size_t i) {
        ReadContext ctx;
        ctx.file = pending[i].asset->SourceFile();
        ctx.errors = &read_errors[i];
        ctx.store = this;
        pending[i].asset->Read(*pending[i].json, ctx);
        error_counts[i] = ctx.error_count;
    };
    constexpr size_t kAssetsPerThread = 8;  // an asset read alone is a big one (a clip)
    ForEachOnThreads(
        alone.size(), [&](size_t k) { read(alone[k]); }, kAssetsPerThread,
        [&] {
            for (size_t i : in_order) read(i);
        });
    for (auto& list : read_errors)
        errors_.insert(errors_.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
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

bool ContentStore::LoadDeferred() {
    for (auto& asset : assets_) {
        ReadContext ctx;
        ctx.file = asset->SourceFile();
        ctx.errors = &errors_;
        ctx.store = this;
        asset->LoadDeferred(ctx);
        if (ctx.error_count) asset->loaded_ = false;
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
