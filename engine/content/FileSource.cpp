/*
 * Gives a layered, read-only view of content files, where each layer is a folder or a zip pack and
 * a later mount hides earlier files of the same path. A pack passes a structural check against the
 * limits before PhysFS opens it, and mounting then records it in a process-wide registry that
 * counts its users. Listing and lookup both favour the newest mount. Listed files of a folder
 * mount are read straight from disk, other reads go through PhysFS under one lock. Mounts have to
 * be in place before listing, since an entry refers to its mount by index.
 */
#include "engine/content/FileSource.h"

#include <dirent.h>
#include <fcntl.h>
#include <physfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace Tarnwick {
namespace fs = std::filesystem;

namespace {

// PhysFS keeps one search path for the whole process. Each archive is mounted there once, at a
// mount point of its own ("tw3"), shared by every source that mounts it; each source then
// layers its own mounts, so that two engines (tests, a reload beside the old store) never
// see each other's files.
struct Registry {
    // Guards both the map and the counter. It is held across the PhysFS mount and unmount calls
    // too, so two threads cannot mount the same key twice or unmount one that is being taken up.
    std::mutex mutex;
    struct Entry {
        std::string point;
        // Number of live mounts using this point. AddMount raises it and the destructor of Mount_
        // lowers it; at 0 the archive is unmounted and the entry erased.
        int users = 0;
    };
    std::map<std::string, Entry> by_key;
    // Only counts up, so a mount point name is not given out again after its archive has gone.
    uint64_t next = 1;
};
Registry& Reg() {
    static Registry r;
    return r;
}

std::string PhysError() {
    // Asking PhysFS for the last error also clears it, so this can report a given failure only
    // once. PHYSFS_ERR_OK means nothing was recorded and yields the fallback text.
    PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    const char* text = code == PHYSFS_ERR_OK ? nullptr : PHYSFS_getErrorByCode(code);
    return text ? text : "unknown error";
}

bool EnsureInit(std::string& error) {
    if (PHYSFS_isInit()) return true;
    if (!PHYSFS_init(nullptr)) {
        error = "cannot start the file layer: " + PhysError();
        return false;
    }
    PHYSFS_permitSymbolicLinks(0);  // a link in a folder mount could point anywhere
    return true;
}

// Zip fields are little-endian: bytes 50 4B 05 06 give 0x06054B50. The uint8_t casts stop a signed
// char from spreading its sign into the higher bytes. There is no bounds check, so the caller must
// know that at + 3 lies inside the string.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// A name that stays inside the pack and names one place: relative, without "..", "." or empty
// parts (a trailing '/' of a folder aside), drive letters or NUL bytes.
bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\0') != std::string::npos) return false;
    const size_t end_of_name = name.back() == '/' ? name.size() - 1 : name.size();
    size_t start = 0;
    // Both slashes split the name, so "a\..\b" is refused like "a/../b". For "maps/" end_of_name
    // is 4: the part "maps" is checked, start becomes 5 and the loop ends, while "a//b" yields an
    // empty part and is refused.
    while (start <= end_of_name) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos || end > end_of_name) end = end_of_name;
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

struct FileReader {
    std::ifstream in;
};
// A ReadAt callback over a FileReader: fills out with exactly size bytes from offset, or returns
// false when the file ends sooner.
bool ReadFromFile(void* user, uint64_t offset, uint64_t size, std::string& out) {
    auto& in = static_cast<FileReader*>(user)->in;
    // An earlier read that hit the end leaves the stream in a failed state, in which seeking and
    // reading would do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    out.resize(size);
    in.read(out.data(), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}
bool ReadFromBytes(void* user, uint64_t offset, uint64_t size, std::string& out) {
    auto& bytes = *static_cast<const std::string*>(user);
    // Testing offset first keeps the subtraction from wrapping, and comparing size with the
    // remainder avoids an offset + size that could overflow.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    out.assign(bytes, offset, size);
    return true;
}

// A pack held in memory, as a PhysFS stream. PhysFS 3.0's own memory mount leaks its stream
// on unmount; this one is destroyed by the unmount.
struct BytesIo {
    // Borrowed: the Mount_ that owns the string must outlive every stream made from it.
    const std::string* bytes;
    uint64_t at = 0;
};
PHYSFS_sint64 IoRead(PHYSFS_Io* io, void* buf, PHYSFS_uint64 len) {
    auto* b = static_cast<BytesIo*>(io->opaque);
    // Cannot wrap, because IoSeek refuses positions beyond the end and reads advance by no more
    // than what is left. With 10 bytes, at 8 and len 5, this copies 2 and returns 2; the next read
    // returns 0.
    const uint64_t left = b->bytes->size() - b->at;
    const uint64_t n = std::min<uint64_t>(len, left);
    std::memcpy(buf, b->bytes->data() + b->at, n);
    b->at += n;
    return static_cast<PHYSFS_sint64>(n);
}
PHYSFS_sint64 IoWrite(PHYSFS_Io*, const void*, PHYSFS_uint64) {
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return -1;
}
int IoSeek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
    auto* b = static_cast<BytesIo*>(io->opaque);
    if (offset > b->bytes->size()) {
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
        return 0;
    }
    b->at = offset;
    return 1;
}
PHYSFS_sint64 IoTell(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(static_cast<BytesIo*>(io->opaque)->at);
}
PHYSFS_sint64 IoLength(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(static_cast<BytesIo*>(io->opaque)->bytes->size());
}
PHYSFS_Io* MakeBytesIo(const std::string* bytes);
PHYSFS_Io* IoDuplicate(PHYSFS_Io* io) {
    // The copy shares the bytes but has its own position, starting at 0, so two open files of one
    // pack do not move each other's place.
    return MakeBytesIo(static_cast<BytesIo*>(io->opaque)->bytes);
}
int IoFlush(PHYSFS_Io*) {
    return 1;
}
void IoDestroy(PHYSFS_Io* io) {
    // Frees the position record and the stream, not the pack's bytes, which belong to the Mount_.
    delete static_cast<BytesIo*>(io->opaque);
    delete io;
}
PHYSFS_Io* MakeBytesIo(const std::string* bytes) {
    auto* io = new PHYSFS_Io{};
    io->version = 0;
    io->opaque = new BytesIo{bytes};
    io->read = IoRead;
    io->write = IoWrite;
    io->seek = IoSeek;
    io->tell = IoTell;
    io->length = IoLength;
    io->duplicate = IoDuplicate;
    io->flush = IoFlush;
    io->destroy = IoDestroy;
    return io;
}

// Folds the eight bytes of v into h, lowest first, with an xor and a multiplication for each. The
// result depends on the order of the values mixed in, and unsigned overflow simply wraps.
uint64_t Mix(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (i * 8)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}
uint64_t Mix(uint64_t h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // The length closes the string, so that the neighbours "ab", "c" and "a", "bc" do not feed the
    // same bytes into the stamp.
    return Mix(h, s.size());
}

}  // namespace

struct FileSource::Mount_ {
    std::string shown;  // as given, for messages
    std::string key;    // registry key: canonical path, or a unique name for memory packs
    std::string point;  // PhysFS mount point
    fs::path real;      // empty for memory packs
    bool folder = false;
    std::unique_ptr<std::string> bytes;  // a memory pack's bytes, alive while mounted

    ~Mount_() {
        // An empty key marks a mount that never reached the registry, such as one refused by
        // CheckZip or by PhysFS.
        if (key.empty()) return;
        Registry& r = Reg();
        std::lock_guard lock(r.mutex);
        auto it = r.by_key.find(key);
        if (it != r.by_key.end() && --it->second.users == 0) {
            // PhysFS finds the archive by the same string it was mounted under. This runs in the
            // destructor's body, before the members are destroyed, so a memory pack's bytes still
            // exist while PhysFS destroys the streams pointing at them.
            PHYSFS_unmount(key.c_str());
            r.by_key.erase(it);
        }
    }
};

FileSource::FileSource() = default;
FileSource::FileSource(Limits limits) : limits_(limits) {}
FileSource::~FileSource() {
    // Later mounts first, the reverse of their making.
    while (!mounts_.empty()) mounts_.pop_back();
}

std::string FileSource::FirstMount() const {
    return mounts_.empty() ? std::string() : mounts_.front()->shown;
}

bool FileSource::Start(std::string& error) {
    return EnsureInit(error);
}

// Vets a pack through read_at alone, so files and memory packs share one check. It finds the end
// record, rejects layouts that are not read, then walks the central directory and applies the
// limits to the declared sizes. No entry data is decompressed, and error is set on each refusal.
bool FileSource::CheckZip(uint64_t file_size, ReadAt read_at, void* user, const Limits& limits,
                          std::string& error) {
    // The end record: 22 bytes and a comment of up to 65535 bytes, found from the end as PhysFS
    // finds it; its comment must end the file, as PhysFS requires.
    if (file_size < 22) {
        error = "not a zip pack (too short)";
        return false;
    }
    const uint64_t tail_size = std::min<uint64_t>(file_size, 22 + 65535);
    std::string tail;
    if (!read_at(user, file_size - tail_size, tail_size, tail)) {
        error = "cannot read the pack";
        return false;
    }
    int64_t at = -1;
    // Searching backwards picks the last signature in the file. The start at size - 22 leaves room
    // for a whole record, so the fixed fields read below stay inside tail.
    for (int64_t i = static_cast<int64_t>(tail.size()) - 22; i >= 0; --i)
        if (std::memcmp(tail.data() + i, "PK\5\6", 4) == 0) {
            at = i;
            break;
        }
    if (at < 0) {
        error = "not a zip pack (no end of central directory)";
        return false;
    }
    // Turns the place in tail into a place in the file. For a 100000-byte pack without a comment,
    // tail holds 65557 bytes from 34443 on, at is 65535 and eocd is 99978; adding 22 gives the
    // file size again.
    const uint64_t eocd = file_size - tail_size + static_cast<uint64_t>(at);
    const uint16_t disk = U16(tail, at + 4), cd_disk = U16(tail, at + 6);
    const uint16_t disk_entries = U16(tail, at + 8), entries = U16(tail, at + 10);
    const uint32_t cd_size = U32(tail, at + 12), cd_offset = U32(tail, at + 16);
    const uint16_t comment = U16(tail, at + 20);
    // A zip64 locator takes 20 bytes and sits directly before the ordinary end record, hence the
    // look back by 20.
    if (at >= 20 && std::memcmp(tail.data() + at - 20, "PK\6\7", 4) == 0) {
        error = "zip64 packs are not read";
        return false;
    }
    // Fields filled with ones are the zip format's sign that the real value is in a zip64 record.
    if (entries == 0xFFFF || cd_size == 0xFFFFFFFFu || cd_offset == 0xFFFFFFFFu) {
        error = "zip64 packs are not read";
        return false;
    }
    if (disk != 0 || cd_disk != 0 || disk_entries != entries) {
        error = "split zip packs are not read";
        return false;
    }
    if (eocd + 22 + comment != file_size) {
        error = "damaged zip pack (the end record does not end the file)";
        return false;
    }
    // The directory must fit before the end record. Comparing cd_size first keeps eocd - cd_size
    // from wrapping.
    if (cd_size > eocd || cd_offset > eocd - cd_size) {
        error = "damaged zip pack (central directory out of the file)";
        return false;
    }
    if (entries > limits.max_entries) {
        error = "the pack has " + std::to_string(entries) + " entries, above the cap of " +
                std::to_string(limits.max_entries);
        return false;
    }
    std::string cd;
    // Read from directly before the end record, not from cd_offset. A pack with other data put in
    // front of it has offsets that are too small by that amount, yet its directory is still found
    // here.
    if (!read_at(user, eocd - cd_size, cd_size, cd)) {
        error = "cannot read the pack's central directory";
        return false;
    }
    uint64_t total = 0;
    size_t p = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry has 46 fixed bytes before its name. Testing the length first keeps memcmp and
        // the field reads below inside cd, also when the previous entry's lengths moved p past the
        // end.
        if (p + 46 > cd.size() || std::memcmp(cd.data() + p, "PK\1\2", 4) != 0) {
            error = "damaged zip pack (entry " + std::to_string(i) + " of the central directory)";
            return false;
        }
        const uint16_t method = U16(cd, p + 10);
        const uint32_t packed = U32(cd, p + 20), size = U32(cd, p + 24);
        const uint16_t name_len = U16(cd, p + 28), extra = U16(cd, p + 30), note = U16(cd, p + 32);
        if (p + 46 + name_len > cd.size()) {
            error = "damaged zip pack (entry " + std::to_string(i) + " of the central directory)";
            return false;
        }
        std::string name = cd.substr(p + 46, name_len);
        if (!SafeEntryName(name)) {
            std::string shown;
            // A NUL byte inside the name would cut the message short wherever it is handled as a C
            // string.
            for (char c : name) shown += c == '\0' ? '?' : c;
            error = "the pack's entry '" + shown + "' names no plain place inside the pack";
            return false;
        }
        // Has to come before the size cap, so that a zip64 marker is reported as such and not as a
        // file of 4294967295 bytes.
        if (packed == 0xFFFFFFFFu || size == 0xFFFFFFFFu) {
            error = "zip64 entry '" + name + "' is not read";
            return false;
        }
        if (size > limits.max_file_bytes) {
            error = "the pack's entry '" + name + "' declares " + std::to_string(size) +
                    " bytes, above the cap of " + std::to_string(limits.max_file_bytes);
            return false;
        }
        // Deflate makes at most about 1032 bytes of one; more is a forged size.
        if (method == 8 && size > uint64_t(packed) * 1032 + 1024) {
            // For example, 10 packed bytes allow at most 10 * 1032 + 1024 = 11344 declared bytes.
            // The multiplication is done in 64 bits, as a large packed size would overflow 32.
            error = "the pack's entry '" + name + "' declares more bytes than its compressed data can hold";
            return false;
        }
        // Cannot overflow: there are fewer than 65535 entries of less than 4 GiB each.
        total += size;
        if (total > limits.max_pack_bytes) {
            error = "the pack's entries declare more than the cap of " + std::to_string(limits.max_pack_bytes) +
                    " bytes";
            return false;
        }
        // The name, extra field and note follow the fixed part and vary in length, so the next
        // entry is found only by adding all three.
        p += 46 + size_t(name_len) + extra + note;
    }
    return true;
}

// Takes ownership of m and puts it on top of the layers. A key that is already registered is not
// mounted again: a second source using the same folder gets the same point, say "tw1", and users
// becomes 2.
bool FileSource::AddMount(std::unique_ptr<Mount_> m, std::string& error) {
    if (!EnsureInit(error)) return false;
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.by_key.find(m->key);
    if (it == r.by_key.end()) {
        std::string point = "tw" + std::to_string(r.next++);
        int ok = 0;
        if (m->bytes) {
            PHYSFS_Io* io = MakeBytesIo(m->bytes.get());
            ok = PHYSFS_mountIo(io, m->key.c_str(), point.c_str(), 1);
            if (!ok) io->destroy(io);  // not taken over when the mount fails
        } else {
            ok = PHYSFS_mount(m->key.c_str(), point.c_str(), 1);
        }
        if (!ok) {
            error = "cannot open: " + PhysError();
            std::string key;
            m->key.swap(key);  // never mounted: nothing to unmount
            return false;
        }
        // Entered with 0 users, since the increment below serves new and shared mounts alike.
        it = r.by_key.emplace(m->key, Registry::Entry{point, 0}).first;
    }
    ++it->second.users;
    m->point = it->second.point;
    mounts_.push_back(std::move(m));
    return true;
}

// Accepts a folder or a .zip file and leaves the layers unchanged on failure. A pack is checked
// before PhysFS gets to open it, so the limits apply first.
bool FileSource::Mount(const fs::path& where, std::string& error) {
    std::error_code ec;
    auto m = std::make_unique<Mount_>();
    m->shown = where.generic_string();
    if (fs::is_directory(where, ec)) {
        m->folder = true;
    } else if (fs::is_regular_file(where, ec)) {
        std::string ext = where.extension().string();
        // The lambda takes unsigned char because tolower is undefined for negative values other
        // than EOF. ".ZIP" passes as well.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".zip") {
            error = "not a folder or a .zip pack";
            return false;
        }
        FileReader reader;
        reader.in.open(where, std::ios::binary);
        uint64_t size = fs::file_size(where, ec);
        if (!reader.in || ec) {
            error = "cannot read the pack";
            return false;
        }
        if (!CheckZip(size, ReadFromFile, &reader, limits_, error)) return false;
    } else {
        error = "content folder not found";
        return false;
    }
    // The canonical path makes different spellings of one place, such as "content" and
    // "./content", share a single registry key.
    m->real = fs::weakly_canonical(fs::absolute(where, ec), ec);
    m->key = m->real.string();
    if (m->key.empty()) {
        error = "content folder not found";
        return false;
    }
    return AddMount(std::move(m), error);
}

bool FileSource::MountBytes(std::string name, std::string bytes, std::string& error) {
    // Must run before the bytes are moved into the mount below.
    if (!CheckZip(bytes.size(), ReadFromBytes, &bytes, limits_, error)) return false;
    static std::atomic<uint64_t> counter{0};
    auto m = std::make_unique<Mount_>();
    m->shown = std::move(name);
    // A fresh number for each call means that two memory packs never share a registry entry, even
    // with equal names or contents. The shown name appears only in messages.
    m->key = "tarnwick-memory-" + std::to_string(++counter) + ".zip";
    // On the heap so that the string keeps its address while the Mount_ is handed on, because
    // PhysFS streams hold a pointer to it.
    m->bytes = std::make_unique<std::string>(std::move(bytes));
    return AddMount(std::move(m), error);
}

namespace {
struct Walk {
    std::string point;
    std::vector<std::string>* out;
    int depth = 0;
};
constexpr int kMaxDepth = 32;
// PhysFS calls this for each name in a folder, and it calls PhysFS again for subfolders. What is
// skipped still returns PHYSFS_ENUM_OK, since another result would end the enumeration and lose
// the remaining names.
PHYSFS_EnumerateCallbackResult Collect(void* data, const char* origdir, const char* fname) {
    auto* walk = static_cast<Walk*>(data);
    if (fname[0] == '.' || fname[0] == '\0') return PHYSFS_ENUM_OK;
    std::string full = std::string(origdir) + "/" + fname;
    PHYSFS_Stat st;
    if (!PHYSFS_stat(full.c_str(), &st)) return PHYSFS_ENUM_OK;
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY) {
        if (walk->depth >= kMaxDepth) return PHYSFS_ENUM_OK;
        ++walk->depth;
        PHYSFS_enumerate(full.c_str(), Collect, data);
        --walk->depth;
    } else if (st.filetype == PHYSFS_FILETYPE_REGULAR) {
        // Cuts off the mount point and its slash: with point "tw3", "tw3/ui/a.txt" becomes
        // "ui/a.txt".
        walk->out->push_back(full.substr(walk->point.size() + 1));
    }
    return PHYSFS_ENUM_OK;
}
}  // namespace

namespace {
// A folder mount walked directly: one directory read per folder instead of PhysFS's checks of
// every path component of every name. The same files come out: names starting with '.' and
// symbolic links are left out (a link could point anywhere), and so is what lies deeper than
// kMaxDepth folders.
void CollectFolder(const std::string& real, const std::string& relative, int depth, std::vector<std::string>& out) {
    const std::string dir = relative.empty() ? real : real + "/" + relative;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened adds nothing to the list and does not stop the walk.
    if (!d) return;
    std::vector<std::pair<std::string, bool>> found;  // name, is a folder
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || e->d_name[0] == '\0') continue;
        unsigned char type = e->d_type;
        // Some file systems do not report a type while listing. The stat does not follow links, so
        // a link stays DT_UNKNOWN and is dropped below.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR || type == DT_REG) found.emplace_back(e->d_name, type == DT_DIR);
    }
    // Closed before descending, so the walk holds one directory handle at a time however deep it
    // goes.
    closedir(d);
    for (auto& [name, folder] : found) {
        std::string path = relative.empty() ? name : relative + "/" + name;
        if (!folder) {
            out.push_back(std::move(path));
        } else if (depth < kMaxDepth) {
            CollectFolder(real, path, depth + 1, out);
        }
    }
}

// The bytes of a regular file, not following a link at its end; "" when read, else why not.
std::string ReadRegularFile(const std::string& file, uint64_t cap, std::string& out) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::string("cannot open the file: ") + std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    // Checked on the open descriptor and not on the path, so the type and size belong to the very
    // file that is read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "cannot open the file: not a regular file";
    const uint64_t length = static_cast<uint64_t>(st.st_size);
    if (length > cap)
        return "the file has " + std::to_string(length) + " bytes, above the cap of " + std::to_string(cap);
    out.resize(static_cast<size_t>(length));
    size_t got = 0;
    // read may return fewer bytes than asked for, so it is repeated until the size seen by fstat
    // is reached. A signal only causes a retry; a result of 0 means that the file shrank, and the
    // partial data is dropped.
    while (got < out.size()) {
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.clear();
            return n < 0 ? std::string("cannot read the file: ") + std::strerror(errno)
                         : "cannot read the file: it became shorter while read";
        }
        got += static_cast<size_t>(n);
    }
    return "";
}
}  // namespace

std::vector<FileSource::Entry> FileSource::ListEntries() const {
    std::vector<Entry> out;
    for (size_t i = 0; i < mounts_.size(); ++i) {
        std::vector<std::string> paths;
        if (mounts_[i]->folder) {
            CollectFolder(mounts_[i]->real.string(), "", 0, paths);
        } else {
            Walk walk{mounts_[i]->point, &paths};
            PHYSFS_enumerate(mounts_[i]->point.c_str(), Collect, &walk);
        }
        for (auto& p : paths) out.push_back({std::move(p), i});
    }
    // By path, the topmost mount first; that one is kept.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        // With "a.txt" in mounts 0 and 2, the one from mount 2 sorts first. std::unique keeps the
        // first of equal neighbours, so the sort has to come before it and has to order mounts
        // downwards.
        return a.path != b.path ? a.path < b.path : a.mount > b.mount;
    });
    out.erase(std::unique(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.path == b.path; }),
              out.end());
    return out;
}

std::vector<std::string> FileSource::List() const {
    std::vector<std::string> out;
    for (Entry& e : ListEntries()) out.push_back(std::move(e.path));
    return out;
}

// Searches from the newest mount back, the same precedence ListEntries applies. Only regular files
// count, so a folder in an upper mount does not hide a file of that name below it. Names starting
// with '.' are not filtered here, although listings leave them out.
const FileSource::Mount_* FileSource::Owner(std::string_view path) const {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
        std::string full = (*it)->point + "/" + std::string(path);
        PHYSFS_Stat st;
        if (PHYSFS_stat(full.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR) return it->get();
    }
    return nullptr;
}

bool FileSource::Exists(std::string_view path) const {
    return Owner(path) != nullptr;
}

bool FileSource::Read(std::string_view path, std::string& out, std::string& error) const {
    return ReadFrom(Owner(path), path, out, error);
}

bool FileSource::Read(const Entry& entry, std::string& out, std::string& error) const {
    // An index outside the mounts becomes null, which ReadFrom reports as a missing file.
    const Mount_* m = entry.mount < mounts_.size() ? mounts_[entry.mount].get() : nullptr;
    // A listed file of a folder is read directly: its folders were walked without links. Reads
    // may run on several threads at once; those of a folder's files then run side by side.
    if (m && m->folder && SafeEntryName(entry.path)) {
        // This path bypasses PhysFS, hence the name check before it: an entry that was built by
        // hand with ".." in it goes to ReadFrom instead. An empty error text means success.
        error = ReadRegularFile(m->real.string() + "/" + entry.path, limits_.max_file_bytes, out);
        return error.empty();
    }
    return ReadFrom(m, entry.path, out, error);
}

bool FileSource::ReadFrom(const Mount_* m, std::string_view path, std::string& out, std::string& error) const {
    if (!m) {
        error = "no such file in the content";
        return false;
    }
    // Reads through PhysFS go one at a time, so that the content's files can be read from several
    // threads whatever they are mounted from.
    static std::mutex physfs_reads;
    // The mutex is static, so it serialises these reads across all FileSource objects, just as the
    // PhysFS state behind them is shared.
    std::lock_guard lock(physfs_reads);
    std::string full = m->point + "/" + std::string(path);
    PHYSFS_File* f = PHYSFS_openRead(full.c_str());
    if (!f) {
        error = "cannot open the file: " + PhysError();
        return false;
    }
    PHYSFS_sint64 length = PHYSFS_fileLength(f);
    if (length < 0 || uint64_t(length) > limits_.max_file_bytes) {
        PHYSFS_close(f);
        error = length < 0 ? "cannot tell the file's size"
                           : "the file has " + std::to_string(length) + " bytes, above the cap of " +
                                 std::to_string(limits_.max_file_bytes);
        return false;
    }
    out.resize(static_cast<size_t>(length));
    // An empty file skips the read and counts as a success with an empty out.
    PHYSFS_sint64 got = length ? PHYSFS_readBytes(f, out.data(), static_cast<PHYSFS_uint64>(length)) : 0;
    PHYSFS_close(f);
    if (got != length) {
        out.clear();
        error = "cannot read the file: " + PhysError();
        return false;
    }
    return true;
}

std::string FileSource::Describe(std::string_view path) const {
    const Mount_* m = Owner(path);
    // A path found nowhere is described as if it were in the topmost mount, so that a message
    // about a missing file still names a place to look.
    if (!m && !mounts_.empty()) m = mounts_.back().get();
    return DescribeIn(m, path);
}

std::string FileSource::Describe(const Entry& entry) const {
    return DescribeIn(entry.mount < mounts_.size() ? mounts_[entry.mount].get()
                                                    : (mounts_.empty() ? nullptr : mounts_.back().get()),
                      entry.path);
}

std::string FileSource::DescribeIn(const Mount_* m, std::string_view path) {
    if (!m) return std::string(path);
    std::string base = m->shown;
    // Adds the slash only where it is needed: "content" and "content/" both give
    // "content/ui/a.png" for "ui/a.png".
    if (!base.empty() && base.back() != '/') base += '/';
    return base + std::string(path);
}

// Builds a number to compare with an earlier one, from mount keys, file names, sizes and
// modification times. Contents are not read, so an edit that keeps both size and time goes
// unnoticed. Mount order counts too, as it decides which file wins.
uint64_t FileSource::ChangeStamp() const {
    uint64_t h = 1469598103934665603ull;
    std::error_code ec;
    for (auto& m : mounts_) {
        h = Mix(h, m->key);
        // The key is enough here: each MountBytes call makes a new one, so a replaced pack changes
        // the stamp.
        if (m->bytes) continue;
        if (!m->folder) {
            h = Mix(h, static_cast<uint64_t>(fs::file_size(m->real, ec)));
            h = Mix(h, static_cast<uint64_t>(fs::last_write_time(m->real, ec).time_since_epoch().count()));
            continue;
        }
        // Sorted, so that the walk order of the file system does not change the stamp.
        std::set<std::pair<std::string, uint64_t>> files;
        for (auto it = fs::recursive_directory_iterator(m->real, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            uint64_t stamp = Mix(static_cast<uint64_t>(it->file_size(ec)),
                                 static_cast<uint64_t>(it->last_write_time(ec).time_since_epoch().count()));
            files.emplace(it->path().generic_string(), stamp);
        }
        // The name goes in with its file's stamp, so a rename changes the result even when size
        // and time stay the same.
        for (auto& [name, stamp] : files) h = Mix(Mix(h, name), stamp);
    }
    return h;
}

// Joins a reference to the folder of the file that contains it and returns a clean path with '/'
// separators, or "" when it is refused. "ui/menu" with "../img/a.png" gives "ui/img/a.png".
std::string FileSource::Resolve(std::string_view folder, std::string_view relative) {
    if (relative.empty() || relative[0] == '/' || relative[0] == '\\') return "";
    // "file:", "http:", "C:": a scheme or a drive, never a path inside the content.
    size_t colon = relative.find(':'), slash = relative.find_first_of("/\\");
    // Only a colon ahead of the first slash is refused, so "a/b:c" passes.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return "";
    if (relative.find('\0') != std::string_view::npos) return "";
    std::vector<std::string> parts;
    auto add = [&](std::string_view text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of("/\\", start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view part = text.substr(start, end - start);
            if (part == "..") {
                // A ".." with nothing left to remove would climb out of the content: "ui" with
                // "../../a.png" empties parts at the first ".." and fails at the second.
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    // The folder has to go first, as the ".." parts of relative remove what it added. Ending with
    // no parts, as for "ui" with "..", names the content root and not a file, so it is refused as
    // well.
    if (!add(folder) || !add(relative) || parts.empty()) return "";
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

}  // namespace Tarnwick
