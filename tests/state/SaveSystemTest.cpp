#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "state/NrbfWriter.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "support/SaveSamples.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

class SaveFiles : public ::testing::Test {
protected:
    SaveFiles() {
        SaveSystem::Reset();
        PlayerData::player_data.reset();
    }
    ~SaveFiles() override {
        Platform::SetWriteFault({});
        SaveSystem::Reset();
        PlayerData::player_data.reset();
    }
    fs::path File(const std::string& name) const { return world.Data().Path() / name; }
    std::string Read(const std::string& name) const {
        std::string text;
        Platform::ReadFile(File(name), text);
        return text;
    }
    std::shared_ptr<PlayerData> ReadSave(const std::string& name) const {
        std::string error;
        auto d = SaveFormat::Read(Read(name), error);
        EXPECT_TRUE(d) << error;
        return d;
    }

    TestWorld world;
    LogCapture log;
};

TEST_F(SaveFiles, FirstStartPlaysOnANewPlayerRecordAndTheFirstSaveWritesPlayerData) {
    PlayerData::LoadLast();
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_EQ(PlayerData::Get()->filename, "player");
    EXPECT_FALSE(fs::exists(File("player.data")));
    PlayerData::Get()->day = 4;
    EXPECT_TRUE(PlayerData::Get()->Save());
    auto saved = ReadSave("player.data");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->day, 4);
    EXPECT_EQ(saved->version, "1.06");
    EXPECT_GT(saved->last_save.ticks, 0);
    EXPECT_EQ(Preferences::GetString("last_save"), "player");
    EXPECT_TRUE(SaveSystem::IsLoaded());
    EXPECT_FALSE(SaveSystem::IsSaving());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SaveFiles, SavingTwiceWritesTwiceWithoutReadingInBetween) {
    PlayerData::NewGame();
    PlayerData::Get()->Save();
    // Were the file read again, this garbage would log a load error and be set aside.
    world.Data().Write("player.data", "garbage");
    PlayerData::Get()->day = 9;
    PlayerData::Get()->Save();
    EXPECT_FALSE(log.Contains("Error Loading Data"));
    EXPECT_FALSE(fs::exists(File("player.data.bad")));
    ASSERT_TRUE(ReadSave("player.data"));
    EXPECT_EQ(ReadSave("player.data")->day, 9);
}

TEST_F(SaveFiles, AFileWhoseRootIsNotAPlayerRecordLogsAndPlaysOnANewRecord) {
    std::string bytes;
    NrbfWriter w(bytes);
    NrbfClass cls{
        "Tarnwick.Vector3Data", false, {{"x", Nrbf::BinaryType::Primitive, Nrbf::PrimitiveType::Single, ""}}};
    w.Header(1);
    int32_t root = w.NewId();
    w.Library(SaveFormat::kLibrary);
    w.Object(root, cls);
    w.Single(1.f);
    w.MessageEnd();
    world.Data().Write("player.data", bytes);
    PlayerData::LoadLast();
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_EQ(PlayerData::Get()->filename, "player");
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].rfind("Error Loading Data ", 0), 0u) << log.Lines()[0];
    EXPECT_TRUE(log.Contains("not a Tarnwick.PlayerData"));
}

TEST_F(SaveFiles, AnUnreadableSaveIsSetAsideOnceBeforeTheFirstSaveReplacesIt) {
    world.Data().Write("player.data", "first broken save");
    world.Data().Write("player.data.bad", "older set-aside file");
    PlayerData::LoadLast();
    EXPECT_TRUE(log.Contains("Error Loading Data "));
    EXPECT_EQ(Read("player.data"), "first broken save") << "loading alone changes nothing";
    PlayerData::Get()->Save();
    EXPECT_EQ(Read("player.data.bad"), "older set-aside file") << "never overwritten";
    EXPECT_EQ(Read("player.data.bad1"), "first broken save");
    EXPECT_TRUE(log.Contains("Error Saving Data set aside the unreadable save"));
    EXPECT_TRUE(ReadSave("player.data"));
    // Later saves just replace the now good file.
    PlayerData::Get()->Save();
    EXPECT_FALSE(fs::exists(File("player.data.bad2")));
}

TEST_F(SaveFiles, DeleteOfTheLoadedNameClearsTheCacheAndRemovesTheFile) {
    PlayerData::NewGame("slot");
    PlayerData::Get()->day = 3;
    PlayerData::Get()->Save();
    ASSERT_TRUE(fs::exists(File("slot.data")));
    PlayerData* before = PlayerData::Get();
    PlayerData::Get()->Delete();
    EXPECT_FALSE(fs::exists(File("slot.data")));
    EXPECT_FALSE(SaveSystem::SavedData());
    EXPECT_FALSE(SaveSystem::Loaded());
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_NE(PlayerData::Get(), before);
    EXPECT_EQ(PlayerData::Get()->filename, "slot");
    EXPECT_EQ(PlayerData::Get()->day, 1);
}

TEST_F(SaveFiles, UnloadThenLoadOfAMissingFileGivesTheRecordCachedBefore) {
    PlayerData::LoadLast();
    PlayerData* cached = PlayerData::Get();
    cached->day = 5;
    PlayerData::Unload();
    EXPECT_FALSE(PlayerData::Get());
    PlayerData::Load("elsewhere");
    EXPECT_EQ(PlayerData::Get(), cached);
    EXPECT_EQ(PlayerData::Get()->day, 5);
}

TEST_F(SaveFiles, ASaveAndLoadThroughTheFileKeepsEveryFieldAndTheMapOrder) {
    PlayerData::player_data = InteropSample();
    PlayerData::Get()->Save();
    std::string saved = CanonicalText(*PlayerData::Get());
    PlayerData::Unload();
    SaveSystem::Reset();
    Preferences::Reload();
    PlayerData::LoadLast();
    ASSERT_TRUE(PlayerData::Get());
    EXPECT_EQ(CanonicalText(*PlayerData::Get()), saved);
    EXPECT_EQ(PlayerData::Get()->filename, "interop");
}

TEST_F(SaveFiles, AFailedWriteKeepsThePreviousSaveWhole) {
    PlayerData::NewGame();
    PlayerData::Get()->day = 2;
    PlayerData::Get()->Save();
    const std::string good = Read("player.data");
    bool saving_during_write = false;
    Platform::SetWriteFault([&](const fs::path& path, size_t) {
        if (path.extension() != ".data") return true;
        saving_during_write = SaveSystem::IsSaving();
        return false;
    });
    PlayerData::Get()->day = 3;
    PlayerData::Get()->Save();
    Platform::SetWriteFault({});
    EXPECT_TRUE(saving_during_write);
    EXPECT_FALSE(SaveSystem::IsSaving());
    EXPECT_TRUE(log.Contains("Error Saving Data "));
    EXPECT_EQ(Read("player.data"), good);
    EXPECT_EQ(TempFilesIn(File("")), 0);
    EXPECT_EQ(Preferences::GetString("last_save"), "player") << "remembered even when the write failed";
}

TEST_F(SaveFiles, AnExceptionDuringASaveStillClearsTheSavingFlag) {
    PlayerData::LoadLast();
    Platform::SetWriteFault([](const fs::path&, size_t) -> bool { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(PlayerData::Get()->Save(), std::runtime_error);
    Platform::SetWriteFault({});
    EXPECT_FALSE(SaveSystem::IsSaving());
    PlayerData::Get()->day = 9;
    PlayerData::Get()->Save();
    auto saved = ReadSave("player.data");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->day, 9);
}

TEST_F(SaveFiles, UnsafeSaveNamesAreRefusedAndNothingIsWrittenOutsideTheDataFolder) {
    const std::vector<std::string> names = {
        "",       "../escape", "a/b",   "a\\b",      "..",   std::string("a\0b", 3),
        "tab\tx", "con:",      "what?", "trailing.", " lead"};
    for (const auto& name : names) {
        std::string why;
        EXPECT_FALSE(SaveSystem::IsValidName(name, &why)) << name;
        EXPECT_FALSE(why.empty());
        PlayerData::NewGame(name);
        EXPECT_FALSE(PlayerData::Get()->Save()) << name;
    }
    EXPECT_TRUE(log.Contains("refused save name"));
    EXPECT_FALSE(fs::exists(world.Data().Path().parent_path() / "escape.data"));
    for (auto& entry : fs::recursive_directory_iterator(world.Data().Path()))
        EXPECT_NE(entry.path().extension(), ".data") << entry.path();
    for (const std::string name : {"player", "Slot 2", "élan-1_x"})
        EXPECT_TRUE(SaveSystem::IsValidName(name)) << name;
}

TEST_F(SaveFiles, AnInvalidLastSavePreferenceFallsBackToPlayerAndOnlyAVerboseRunSaysSo) {
    for (bool verbose : {false, true}) {
        SaveSystem::Reset();
        PlayerData::player_data.reset();
        LogCapture lines;
        Log::SetVerbose(verbose);
        Preferences::SetString("last_save", "../../etc/passwd");
        PlayerData::LoadLast();
        Log::SetVerbose(false);
        ASSERT_TRUE(PlayerData::Get());
        EXPECT_EQ(PlayerData::Get()->filename, "player");
        EXPECT_EQ(lines.Contains("last_save"), verbose);
    }
}

TEST_F(SaveFiles, AHugeFileIsRefusedByItsSizeBeforeAnyOfItIsRead) {
    for (uintmax_t size : {uintmax_t(100) << 20, uintmax_t(300) << 20}) {
        SaveSystem::Reset();
        PlayerData::player_data.reset();
        LogCapture lines;
        world.Data().Write("player.data", "");
        fs::resize_file(File("player.data"), size);  // sparse: costs no disk
        PlayerData::LoadLast();
        ASSERT_TRUE(PlayerData::Get());
        EXPECT_EQ(PlayerData::Get()->day, PlayerData("player").day) << "a new record";
        EXPECT_TRUE(lines.Contains("Error Loading Data ")) << size;
        EXPECT_TRUE(lines.Contains("bytes is too large for a save")) << size;
    }
}

TEST_F(SaveFiles, AnInvalidNameInsideALoadedRecordBecomesTheNameItWasLoadedUnder) {
    for (const std::string stored : {"", "../other", "x/y"}) {
        PlayerData d(stored);
        world.Data().Write("mine.data", SaveFormat::Write(d));
        SaveSystem::Reset();
        PlayerData::player_data.reset();
        PlayerData::Load("mine");
        ASSERT_TRUE(PlayerData::Get());
        EXPECT_EQ(PlayerData::Get()->filename, "mine") << "stored as \"" << stored << "\"";
    }
}

TEST_F(SaveFiles, RestartMakesANewRecordOfTheSameNameAndLeavesTheFile) {
    PlayerData::NewGame("run");
    PlayerData::Get()->day = 7;
    PlayerData::Get()->Save();
    PlayerData::Get()->Restart();
    EXPECT_EQ(PlayerData::Get()->filename, "run");
    EXPECT_EQ(PlayerData::Get()->day, 1);
    EXPECT_EQ(ReadSave("run.data")->day, 7);
}

// No hand reset: the cache of one engine run must not reach the next.
TEST(SaveSystemRun, TheCacheEndsWithItsEngine) {
    std::shared_ptr<PlayerData> first;
    {
        TestWorld world;
        PlayerData::NewGame("run");
        PlayerData::Get()->day = 9;
        PlayerData::Get()->Save();
        ASSERT_TRUE(SaveSystem::IsLoaded());
        first = SaveSystem::SavedData();
        PlayerData::player_data.reset();
    }
    TestWorld next;  // a data folder of its own, without "run.data"
    EXPECT_FALSE(SaveSystem::IsLoaded());
    EXPECT_FALSE(SaveSystem::SavedData());
    EXPECT_FALSE(SaveSystem::Loaded());
    std::shared_ptr<PlayerData> loaded = SaveSystem::Load("run");
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded, first);
    EXPECT_EQ(loaded->day, PlayerData("run").day) << "a new record, not the last run's";
}

}  // namespace
}  // namespace Tarnwick
