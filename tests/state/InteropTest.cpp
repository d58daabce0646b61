// Our save files against the real .NET binary formatter (Mono), both ways. Needs mcs and mono
// (Debian mono-mcs, mono-runtime); without them the test fails and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/platform/Platform.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "support/SaveSamples.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output, and false when it did not exit with 0.
bool RunCommand(const std::string& command, std::string& out) {
    out.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    return pclose(p) == 0;
}

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("mcs") || !Have("mono"))
            FAIL() << "the interop test needs Mono's C# compiler and runtime: install the Debian packages "
                      "mono-mcs and mono-runtime (scripts/install-deps does)";
        exe_ = (dir_.Path() / "Tarnwick.exe").string();
        std::string out;
        ASSERT_TRUE(RunCommand(
            "mcs -nologo -out:" + exe_ + " " TARNWICK_SOURCE_DIR "/tests/state/interop/Tarnwick.cs 2>&1",
            out))
            << out;
    }
    std::string Mono(const std::string& args) {
        std::string out;
        EXPECT_TRUE(RunCommand("mono " + exe_ + " " + args + " 2>&1", out)) << out;
        return out;
    }
    TempDir dir_;
    std::string exe_;
};

TEST_F(Interop, TheDotNetFormatterReadsOurSavesFieldByField) {
    auto sample = InteropSample();
    PlayerData sparse("sparse");
    sparse.attributes.reset();
    sparse.removed_objects->Set("a", 1);
    sparse.removed_objects->Remove("a");
    sparse.inventory->Set(3, nullptr);
    auto text = TextSample();
    for (const PlayerData* d : {sample.get(), &sparse, text.get()}) {
        auto file = dir_.Path() / (d->filename + ".data");
        ASSERT_TRUE(Platform::WriteFileAtomic(file, SaveFormat::Write(*d)));
        std::string expected = CanonicalText(*d);
        // A null value prints as null on both sides, a missing map as missing.
        EXPECT_EQ(Mono("dump " + file.string()), expected) << d->filename;
    }
}

TEST_F(Interop, WeReadWhatTheDotNetFormatterWrites) {
    for (std::string command : {"write", "write-text"}) {
        auto file = dir_.Path() / (command + ".data");
        std::string printed = Mono(command + " " + file.string());
        std::string bytes, error;
        ASSERT_TRUE(Platform::ReadFile(file, bytes));
        auto data = SaveFormat::Read(bytes, error);
        ASSERT_TRUE(data) << command << ": " << error;
        EXPECT_EQ(CanonicalText(*data), printed) << command;
    }
    std::string error;
    auto text = SaveFormat::Read(SaveFormat::Write(*TextSample()), error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(CanonicalText(*text), CanonicalText(*TextSample()));
}

}  // namespace
}  // namespace Tarnwick
