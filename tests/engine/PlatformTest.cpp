/*
 * Checks, on real files in temporary directories, that an atomic write either replaces a file
 * whole or leaves it alone, that a data directory has one lock holder at a time, and that cleanup
 * removes leftover temporary files alone. The write tests install a hook that runs during a write
 * and can make it fail. The hook stays in place after the write, so both tests clear it before
 * they go on.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

TEST(AtomicWrite, AFailureHalfwayLeavesThePreviousFileAndNoTemporaryFile) {
    TempDir dir;
    auto path = dir.Path() / "file.data";
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "previous"));
    // Fail after the first chunk has reached the disk, as a full disk would.
    Platform::SetWriteFault([](const std::filesystem::path&, size_t written) { return written == 0; });
    std::string error;
    // The text must span more than one chunk: the hook passes the call with nothing written yet
    // and refuses the next.
    EXPECT_FALSE(Platform::WriteFileAtomic(path, std::string(300 * 1024, 'x'), &error));
    // Cleared before the next ASSERT can leave the test, and before the second write, which must
    // succeed.
    Platform::SetWriteFault({});
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::string text;
    ASSERT_TRUE(Platform::ReadFile(path, text));
    EXPECT_EQ(text, "previous");
    EXPECT_EQ(TempFilesIn(dir.Path()), 0);
    // And a write without faults replaces it whole.
    EXPECT_TRUE(Platform::WriteFileAtomic(path, std::string(300 * 1024, 'y')));
    ASSERT_TRUE(Platform::ReadFile(path, text));
    EXPECT_EQ(text, std::string(300 * 1024, 'y'));
}

TEST(AtomicWrite, AnotherWritersTemporaryFileIsNeitherTruncatedNorTakenOver) {
    TempDir dir;
    auto path = dir.Path() / "file.data";
    // What the old shared name, or another copy's write in progress, would be.
    for (const char* other : {"file.data.tmp", "file.data.1-0.tmp"}) dir.Write(other, "another writer's bytes");
    // The hook serves as a look into the directory in mid-write; returning true lets the write go
    // on.
    Platform::SetWriteFault([&](const std::filesystem::path&, size_t) {
        EXPECT_EQ(TempFilesIn(dir.Path()), 3) << "a third temporary file, of its own";
        return true;
    });
    ASSERT_TRUE(Platform::WriteFileAtomic(path, "mine"));
    Platform::SetWriteFault({});
    std::string text;
    for (const char* other : {"file.data.tmp", "file.data.1-0.tmp"}) {
        ASSERT_TRUE(Platform::ReadFile(dir.Path() / other, text));
        EXPECT_EQ(text, "another writer's bytes") << other;
    }
    ASSERT_TRUE(Platform::ReadFile(path, text));
    EXPECT_EQ(text, "mine");
}

TEST(DataDirLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    {
        // At the end of this scope second is destroyed before first, so the directory is free when
        // again asks for it.
        DataDirLock first(dir.Path());
        EXPECT_TRUE(first.Held());
        DataDirLock second(dir.Path());  // another open file description, as another process has
        EXPECT_FALSE(second.Held());
    }
    DataDirLock again(dir.Path());
    EXPECT_TRUE(again.Held());
}

TEST(DataDirLock, StaleTemporaryFilesAreRemovedAndNothingElse) {
    TempDir dir;
    // Temporary names with and without a number part must both go, which makes the count 2.
    dir.Write("player.data.4242-0.tmp", "half a save");
    dir.Write("prefs.json.tmp", "half the preferences");
    dir.Write("player.data", "a save");
    dir.Write("player.data.bad", "set aside");
    EXPECT_EQ(Platform::RemoveStaleTempFiles(dir.Path()), 2);
    EXPECT_EQ(TempFilesIn(dir.Path()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "player.data"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "player.data.bad"));
}

}  // namespace
}  // namespace Tarnwick
