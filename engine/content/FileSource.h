#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tarnwick {

// The one byte source of every content read: an ordered list of mounts, each a folder or a
// `.zip` pack, read through PhysFS. A later mount overrides the files of the same path in the
// earlier ones (a mod or patch pack over the default one). Paths are content paths with '/'
// ("Items/wood.json"). Packs are untrusted: a pack whose directory names a file outside
// itself, or declares an entry or a total above the caps, is refused before anything inflates.
class FileSource {
public:
    struct Limits {
        uint64_t max_file_bytes = uint64_t(256) << 20;  // one file, also in a folder
        uint64_t max_pack_bytes = uint64_t(2) << 30;    // all entries of one pack, inflated
        uint64_t max_entries = 100000;                  // entries of one pack
    };

    FileSource();
    explicit FileSource(Limits limits);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Adds a folder or a `.zip` file over the mounts before it. False, with a message, when it
    // is missing, unreadable or refused.
    bool Mount(const std::filesystem::path& folder_or_zip, std::string& error);
    // Adds a pack held in memory (tests, fuzzing); `name` is what messages call it.
    bool MountBytes(std::string name, std::string bytes, std::string& error);
    size_t MountCount() const { return mounts_.size(); }
    // What the first mount was given as ("content", "pack.zip"), or "".
    std::string FirstMount() const;

    // Every file path once, sorted; names starting with '.' are left out.
    std::vector<std::string> List() const;
    // A file of a listing and the topmost mount that had it, so that reading it looks for it
    // no more.
    struct Entry {
        std::string path;
        size_t mount = 0;
    };
    // The listing of List() with each file's mount.
    std::vector<Entry> ListEntries() const;
    bool Exists(std::string_view path) const;
    // The bytes of a file of the topmost mount that has it; false with a message when there is
    // none, it is larger than the cap or cannot be read.
    bool Read(std::string_view path, std::string& out, std::string& error) const;
    // The same for a file of ListEntries() (made by this source).
    bool Read(const Entry& entry, std::string& out, std::string& error) const;
    // Where a file is read from, for messages: "content/Items/wood.json", "pack.zip/Items/wood.json".
    std::string Describe(std::string_view path) const;
    std::string Describe(const Entry& entry) const;
    // Changes whenever a file of a folder mount, or a pack file, is added, removed or rewritten.
    uint64_t ChangeStamp() const;

    const Limits& GetLimits() const { return limits_; }
    // Starts PhysFS once for the process (every first mount does so too).
    static bool Start(std::string& error);

    // The content path of `relative` taken from inside `folder` ("Models" + "../Textures/a.png"
    // is "Textures/a.png"); "" when it climbs out of the content, is absolute or names a scheme.
    static std::string Resolve(std::string_view folder, std::string_view relative);
    // Checks a zip's central directory (read through `read_at`, which fills `out` with `size`
    // bytes at `offset` or returns false): entry names inside the pack, sizes under the caps.
    using ReadAt = bool (*)(void* user, uint64_t offset, uint64_t size, std::string& out);
    static bool CheckZip(uint64_t file_size, ReadAt read_at, void* user, const Limits& limits,
                         std::string& error);

private:
    struct Mount_;
    bool AddMount(std::unique_ptr<Mount_> mount, std::string& error);
    const Mount_* Owner(std::string_view path) const;
    bool ReadFrom(const Mount_* mount, std::string_view path, std::string& out, std::string& error) const;
    static std::string DescribeIn(const Mount_* mount, std::string_view path);

    Limits limits_;
    std::vector<std::unique_ptr<Mount_>> mounts_;
};

}  // namespace Tarnwick
