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
    EXPECT_FALSE(Platform::WriteFileAtomic(path, std::string(300 * 1024, 'x'), &error));
    Platform::SetWriteFault({});
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::string text;
    ASSERT_TRUE(Platform::ReadFile(path, text));
    EXPECT_EQ(text, "previous");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "file.data.tmp"));
    // And a write without faults replaces it whole.
    EXPECT_TRUE(Platform::WriteFileAtomic(path, std::string(300 * 1024, 'y')));
    ASSERT_TRUE(Platform::ReadFile(path, text));
    EXPECT_EQ(text, std::string(300 * 1024, 'y'));
}

}  // namespace
}  // namespace Tarnwick
