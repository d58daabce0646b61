/*
 * Builds small content trees as folders or zip bytes, mounts them in a FileSource, and checks what
 * can then be listed, read and described by content path. A failed mount or read returns false and
 * puts its reason in an error string, so the tests match fragments of that text as well as the
 * result. Paths are relative to the mounted root with forward slashes, and the later of two mounts
 * wins. The last tests go one layer up, where Model loads its buffers through a mounted source and
 * ContentStore loads a whole pack and reports errors by file and line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/content/ContentStore.h"
#include "engine/content/FileSource.h"
#include "engine/render/Model.h"
#include "support/TestWorld.h"
#include "support/ZipWriter.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

// A failed read is recorded with EXPECT and the test goes on with whatever is in bytes. ASSERT
// cannot be used here, since it returns without a value and so needs a void function.
std::string ReadOrFail(const FileSource& files, const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(files.Read(path, bytes, error)) << path << ": " << error;
    return bytes;
}

TEST(FileSourceTest, a_folder_and_a_pack_of_it_list_and_read_the_same_files) {
    TempDir dir;
    dir.Write("content/Items/wood.json", R"({"$type": "Thing"})");
    // The explicit length 6 keeps the two zero bytes. Built from the bare literal, the string
    // would stop at the first zero and hold only the 4 bytes of RIFF.
    dir.Write("content/Sounds/a.wav", std::string("RIFF\0\0", 6));
    // The pack below has no such entry, so the two listings can only be equal if the folder mount
    // leaves out names that begin with a dot.
    dir.Write("content/.hidden", "x");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before Mount opens it; a named stream would still be open then.
    std::ofstream(dir.Path() / "pack.zip", std::ios::binary)
        << ZipBytes({{"Items/wood.json", R"({"$type": "Thing"})"}, {"Sounds/a.wav", std::string("RIFF\0\0", 6)}});
    for (const char* where : {"content", "pack.zip"}) {
        FileSource files;
        std::string error;
        ASSERT_TRUE(files.Mount(dir.Path() / where, error)) << where << ": " << error;
        EXPECT_EQ(files.List(), (std::vector<std::string>{"Items/wood.json", "Sounds/a.wav"})) << where;
        EXPECT_EQ(ReadOrFail(files, "Sounds/a.wav"), std::string("RIFF\0\0", 6)) << where;
        EXPECT_EQ(files.Describe("Items/wood.json"), (dir.Path() / where).generic_string() + "/Items/wood.json");
        std::string bytes;
        EXPECT_FALSE(files.Read("Items/none.json", bytes, error));
        // For the folder mount this path names a real file right beside the content folder, so the
        // read must fail because of the climb and not because nothing is there.
        EXPECT_FALSE(files.Read("../pack.zip", bytes, error)) << where;
    }
}

TEST(FileSourceTest, a_later_mount_overrides_files_of_the_same_path_and_adds_its_own) {
    TempDir dir;
    dir.Write("base/Items/wood.json", "base wood");
    dir.Write("base/Items/stone.json", "base stone");
    std::ofstream(dir.Path() / "patch.zip", std::ios::binary)
        << ZipBytes({{"Items/wood.json", "patched wood"}, {"Items/new.json", "new"}});
    FileSource files;
    std::string error;
    ASSERT_TRUE(files.Mount(dir.Path() / "base", error)) << error;
    // Mount order decides which file wins: patch.zip comes second, so its wood.json hides the one
    // in base, while stone.json still shows through from below.
    ASSERT_TRUE(files.Mount(dir.Path() / "patch.zip", error)) << error;
    // The listing is merged over both mounts and sorted by path, and wood.json appears once
    // although both mounts have it.
    EXPECT_EQ(files.List(), (std::vector<std::string>{"Items/new.json", "Items/stone.json", "Items/wood.json"}));
    EXPECT_EQ(ReadOrFail(files, "Items/wood.json"), "patched wood");
    EXPECT_EQ(ReadOrFail(files, "Items/stone.json"), "base stone");
    EXPECT_NE(files.Describe("Items/wood.json").find("patch.zip/Items/wood.json"), std::string::npos);
    // A listing's entries read from, and name, the mount that wins.
    std::vector<std::string> listed, read, described;
    for (const FileSource::Entry& e : files.ListEntries()) {
        std::string bytes;
        EXPECT_TRUE(files.Read(e, bytes, error)) << e.path << ": " << error;
        listed.push_back(e.path);
        read.push_back(bytes);
        // Cuts the temporary folder and the slash after it from the front, which leaves a text
        // such as patch.zip/Items/new.json that is the same on each run.
        described.push_back(files.Describe(e).substr(dir.Path().generic_string().size() + 1));
    }
    EXPECT_EQ(listed, files.List());
    EXPECT_EQ(read, (std::vector<std::string>{"new", "base stone", "patched wood"}));
    EXPECT_EQ(described, (std::vector<std::string>{"patch.zip/Items/new.json", "base/Items/stone.json",
                                                   "patch.zip/Items/wood.json"}));

    // Two sources on the same folder do not see each other's mounts, and one going leaves the other.
    auto other = std::make_unique<FileSource>();
    ASSERT_TRUE(other->Mount(dir.Path() / "base", error)) << error;
    EXPECT_EQ(ReadOrFail(*other, "Items/wood.json"), "base wood");
    other.reset();
    // Only base holds stone.json, and the destroyed source had mounted that same folder. The read
    // would fail if its end had taken the shared folder away from this source too.
    EXPECT_EQ(ReadOrFail(files, "Items/stone.json"), "base stone");
}

TEST(FileSourceTest, hostile_packs_are_refused_before_anything_inflates) {
    // The caps are chosen so that each size case trips one rule. Two entries of 90000 pass the
    // file cap of 100000 but add up to 180000, above the pack cap of 150000. The 50000 of bomb.bin
    // is below both caps, so only the check against its stored size can refuse it.
    FileSource::Limits limits;
    limits.max_file_bytes = 100000;
    limits.max_pack_bytes = 150000;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The zip64 case claims 4294967295 bytes, which is also above the file cap, yet its message
    // must speak of zip64, so that check has to win. The last case keeps only the first 30 bytes
    // and so loses the directory that a zip carries at its end.
    const Case cases[] = {
        {"an entry that climbs out", ZipBytes({{"../evil.json", "x"}}), "inside the pack"},
        {"an entry deeper that climbs out", ZipBytes({{"Items/../../evil.json", "x"}}), "inside the pack"},
        {"a backslash climb", ZipBytes({{"Items\\..\\..\\evil.json", "x"}}), "inside the pack"},
        {"an absolute entry", ZipBytes({{"/etc/evil.json", "x"}}), "inside the pack"},
        {"a drive letter", ZipBytes({{"C:/evil.json", "x"}}), "inside the pack"},
        // Empty and "." parts: PhysFS makes a folder that contains itself of them.
        {"an empty part", ZipBytes({{"Sounds//a.txt", "x"}}), "inside the pack"},
        {"a dot part", ZipBytes({{"./Items/a.json", "x"}}), "inside the pack"},
        {"an entry of absurd size", ZipBytes({{"big.bin", "x", 1 << 30}}), "above the cap"},
        {"entries above the pack cap", ZipBytes({{"a.bin", "a", 90000}, {"b.bin", "b", 90000}}), "more than the cap"},
        {"a size deflate cannot make", ZipBytes({{"bomb.bin", "x", 50000, 1, 8}}), "more bytes than"},
        {"zip64 sizes", ZipBytes({{"z.bin", "x", 0xFFFFFFFFll}}), "zip64"},
        {"not a zip", std::string(100, 'x'), "not a zip pack"},
        {"cut short", ZipBytes({{"a.json", "{}"}}).substr(0, 30), "not a zip pack"},
    };
    for (const Case& c : cases) {
        // A new source for each case, so that a mount count of 0 below proves that this very pack
        // left nothing mounted.
        FileSource files(limits);
        std::string error;
        EXPECT_FALSE(files.MountBytes(c.name, c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(files.MountCount(), 0u) << c.name;
    }
    // Within the caps the same pack mounts.
    FileSource files(limits);
    std::string error;
    // Guards against limits that refuse everything: 900 bytes lie well under both caps, so this
    // pack has to mount.
    EXPECT_TRUE(files.MountBytes("fine", ZipBytes({{"Items/a.json", std::string(900, 'a')}}), error)) << error;
}

TEST(FileSourceTest, a_file_above_the_cap_in_a_folder_is_refused_before_it_is_read) {
    TempDir dir;
    dir.Write("content/big.bin", std::string(2000, 'x'));
    FileSource::Limits limits;
    limits.max_file_bytes = 1000;
    FileSource files(limits);
    std::string error, bytes;
    // Mounting succeeds although the folder holds a file of 2000 bytes against a cap of 1000. For
    // a folder the cap is applied when a file is read.
    ASSERT_TRUE(files.Mount(dir.Path() / "content", error)) << error;
    EXPECT_FALSE(files.Read("big.bin", bytes, error));
    EXPECT_NE(error.find("above the cap"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
    // The same file read as an entry of the listing.
    const std::vector<FileSource::Entry> entries = files.ListEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Without this the message of the first read would still be in the string, and the search
    // below could pass on it.
    error.clear();
    EXPECT_FALSE(files.Read(entries[0], bytes, error));
    EXPECT_NE(error.find("above the cap"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
}

TEST(FileSourceTest, a_folder_lists_no_links_or_hidden_names_and_its_files_read_from_several_threads) {
    TempDir dir;
    dir.Write("outside/secret.json", "secret");
    dir.Write("outside/Deep/more.json", "more");
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        // The running number keeps the names unique when the letter comes round again: 0 gives
        // a0.json, 26 gives a26.json and 39 gives n39.json. Each file's bytes name its own path,
        // so a read that returned another file's bytes would show.
        const std::string path = "Items/" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i) + ".json";
        dir.Write("content/" + path, "bytes of " + path);
        expected.push_back(path);
    }
    dir.Write("content/A/B/C/deep.json", "deep");
    expected.push_back("A/B/C/deep.json");
    dir.Write("content/.git/config", "x");
    dir.Write("content/Items/.draft.json", "x");
    // With an error code the link calls report failure through ec instead of throwing. A system
    // that does not let the test make links fails it here, with the system's message.
    std::error_code ec;
    fs::create_symlink(dir.Path() / "outside/secret.json", dir.Path() / "content/Items/link.json", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "content/Linked", ec);
    ASSERT_FALSE(ec) << ec.message();
    // A relative target is resolved from the link's own folder, so this one points at
    // Items/a0.json inside the content. It must be left out as well, which shows that links are
    // skipped wherever they lead.
    fs::create_symlink("a0.json", dir.Path() / "content/Items/inner-link.json", ec);
    ASSERT_FALSE(ec) << ec.message();
    std::sort(expected.begin(), expected.end());

    FileSource files;
    std::string error;
    ASSERT_TRUE(files.Mount(dir.Path() / "content", error)) << error;
    EXPECT_EQ(files.List(), expected);

    const std::vector<FileSource::Entry> entries = files.ListEntries();
    // Sized before the threads start, so each thread writes only its own elements and nothing is
    // reallocated under the others. That is why no lock is needed.
    std::vector<std::string> read(entries.size());
    std::vector<std::string> errors(entries.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread takes every fourth entry from its own start. Of the 41 entries thread 0
            // reads 0, 4 and so on up to 40, which makes 11, and the other three read 10 each.
            for (size_t i = t; i < entries.size(); i += 4)
                if (!files.Read(entries[i], read[i], errors[i])) read[i] = "failed: " + errors[i];
        });
    // The threads hold references to these local vectors, so all must have ended before the
    // results are compared or the test returns.
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string want = entries[i].path == "A/B/C/deep.json" ? "deep" : "bytes of " + entries[i].path;
        EXPECT_EQ(read[i], want) << entries[i].path;
    }
    // A made-up entry climbing out of the folder reads nothing.
    std::string bytes;
    // The file exists on disk beside the content folder, so the refusal must come from the path.
    // An Entry is a plain value that a caller can fill in, so reading by entry has to check it
    // again.
    EXPECT_FALSE(files.Read(FileSource::Entry{"../outside/secret.json", 0}, bytes, error));
    EXPECT_TRUE(bytes.empty());
}

TEST(FileSourceTest, references_resolve_inside_the_content_only) {
    // Each case gives the folder of the referring file, the reference, and the expected path. From
    // Models, one climb lands in the content root, so ../Textures/bark.png resolves; a second
    // climb would pass the root. In ./parts/../tree.bin the dot drops out and parts is cancelled
    // by the climb after it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Models", "tree.bin", "Models/tree.bin"},
        {"Models", "./parts/../tree.bin", "Models/tree.bin"},
        {"Models", "../Textures/bark.png", "Textures/bark.png"},
        {"", "tree.bin", "tree.bin"},
        {"Models", "../../etc/passwd", ""},
        {"Models", "../../../../../etc/passwd", ""},
        {"Models", "/etc/passwd", ""},
        {"Models", "\\etc\\passwd", ""},
        {"Models", "file:///etc/passwd", ""},
        {"Models", "C:/Windows/win.ini", ""},
        {"Models", "..", ""},
        {"Models", "", ""},
    };
    for (auto [folder, uri, want] : cases) EXPECT_EQ(FileSource::Resolve(folder, uri), want) << folder << " + " << uri;
}

// One triangle whose vertices and indices sit in a buffer file beside the model.
const char* kTriangleWithBuffer = R"({
  "asset": {"version": "2.0"},
  "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "buffers": [{"byteLength": 44, "uri": "URI"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}
  ]
})";

// Matches the layout in the JSON above: 9 floats make 36 bytes, where the index view starts, and 4
// indices make 8 more, 44 in all. The triangle uses three indices, 6 bytes; the fourth only fills
// up the length. Bytes are copied as they lie in memory, so this needs a little-endian machine, as
// glTF buffers are little-endian.
std::string TriangleBuffer() {
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t idx[4] = {0, 1, 2, 0};
    std::string b(reinterpret_cast<const char*>(pos), sizeof(pos));
    b.append(reinterpret_cast<const char*>(idx), sizeof(idx));
    return b;
}

// Replaces the first URI in capitals; the lower-case key before it does not match. The text goes
// in without JSON escaping, so a quote or backslash in it would change the document. If the
// placeholder were gone, replace would throw.
std::string WithUri(const std::string& uri) {
    std::string text = kTriangleWithBuffer;
    text.replace(text.find("URI"), 3, uri);
    return text;
}

TEST(FileSourceTest, a_model_reads_its_buffers_through_the_file_layer_and_never_outside_the_content) {
    // A secret beside the pack: a URI climbing out of the content must not reach it.
    TempDir dir;
    // Holds a valid triangle, so a model that did reach it would load. A failed load below
    // therefore cannot be put down to bad buffer bytes.
    dir.Write("secret.bin", TriangleBuffer());
    std::ofstream(dir.Path() / "pack.zip", std::ios::binary)
        << ZipBytes({{"Models/tri.gltf", WithUri("../Buffers/tri.bin")}, {"Buffers/tri.bin", TriangleBuffer()}});
    FileSource files;
    std::string error;
    ASSERT_TRUE(files.Mount(dir.Path() / "pack.zip", error)) << error;
    Model good;
    // The path given first is the base for relative references: from Models/tri.gltf,
    // ../Buffers/tri.bin becomes Buffers/tri.bin, which is then read from the mounted pack.
    ASSERT_TRUE(good.Load("Models/tri.gltf", ReadOrFail(files, "Models/tri.gltf"), &files, error)) << error;
    ASSERT_EQ(good.Parts().size(), 1u);
    EXPECT_EQ(good.Parts()[0].mesh->TriangleCount(), 1u);

    const std::string secret = (dir.Path() / "secret.bin").string();
    // Tries a short climb, a long climb followed by the full path, the full path alone, and the
    // same as a file URL. The message must name the reason, so a mere file not found would fail
    // the test.
    for (const std::string& uri : {std::string("../../secret.bin"), std::string("../../../../../../") + secret,
                                  secret, "file://" + secret}) {
        Model model;
        EXPECT_FALSE(model.Load("Models/tri.gltf", WithUri(uri), &files, error)) << uri;
        EXPECT_NE(error.find("outside the content"), std::string::npos) << uri << ": " << error;
    }
}

TEST(FileSourceTest, the_store_loads_a_pack_and_names_its_files_in_messages) {
    TempDir dir;
    // The value of title stands on the third line of this text, which is where the 3 in the
    // expected message comes from.
    std::ofstream(dir.Path() / "pack.zip", std::ios::binary)
        << ZipBytes({{"Project.json", "{\n  \"$type\": \"ProjectSettings\",\n  \"title\": 3\n}\n"}});
    ContentStore store(dir.Path() / "pack.zip");
    EXPECT_FALSE(store.LoadAll());
    ASSERT_EQ(store.Errors().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(store.Errors()[0].rfind(
                  (dir.Path() / "pack.zip").generic_string() + "/Project.json:3: field 'title': expected a string", 0),
              0u)
        << store.Errors()[0];

    ContentStore refused(dir.Path() / "nowhere.zip");
    EXPECT_FALSE(refused.LoadAll());
    ASSERT_EQ(refused.Errors().size(), 1u);
    EXPECT_NE(refused.Errors()[0].find("nowhere.zip:0: content folder not found"), std::string::npos);
}

}  // namespace
}  // namespace Tarnwick
