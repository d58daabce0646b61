#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/platform/Platform.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "support/FaultyFileOps.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;
using Call = FaultyFileOps::Call;
using Fault = FaultyFileOps::Fault;

// A save of a record large enough to take several write calls, on a fresh cache each time.
class SaveFaults : public ::testing::Test {
protected:
    SaveFaults() { Forget(); }
    ~SaveFaults() override {
        Platform::SetFileOps({});
        Forget();
    }
    static void Forget() {
        SaveSystem::Reset();
        PlayerData::player_data.reset();
    }
    fs::path SaveFile() const { return world.Data().Path() / "player.data"; }
    std::string Bytes() const {
        std::string bytes;
        Platform::ReadFile(SaveFile(), bytes);
        return bytes;
    }
    // The day of the save file, or -1 when it does not load whole.
    int SavedDay() const {
        std::string error;
        auto d = SaveFormat::Read(Bytes(), error);
        return d ? d->day : -1;
    }
    // Saves a large record of that day through the game's save path; whether it says it wrote.
    static bool SaveDay(int day) {
        if (!PlayerData::Get()) {
            PlayerData::NewGame();
            for (int i = 0; i < 6000; ++i)
                PlayerData::Get()->SetUniqueID("scene_object_with_a_long_name_" + std::to_string(i), i);
        }
        PlayerData::Get()->day = day;
        return PlayerData::Get()->Save();
    }
    // Installs faults for the next save only.
    std::shared_ptr<FaultyFileOps> Install(FaultyFileOps::Plan plan) {
        auto ops = std::make_shared<FaultyFileOps>(plan);
        Platform::SetFileOps(ops);
        return ops;
    }
    // How many calls of a kind one save of the large record makes.
    int CallsOfOneSave(Call call) {
        auto ops = Install({call, INT_MAX});
        SaveDay(50);
        Platform::SetFileOps({});
        return ops->Count(call);
    }

    // Whether a line logged since line `from` contains the text.
    bool LoggedSince(size_t from, const std::string& text) const {
        for (size_t i = from; i < log.Lines().size(); ++i)
            if (log.Lines()[i].find(text) != std::string::npos) return true;
        return false;
    }

    TestWorld world;
    LogCapture log;
};

enum class Outcome {
    Kept,                // reported, the previous save is there whole
    Replaced,            // not reported, the new save is there whole
    ReplacedButReported  // the new save is there, but may not survive a crash: reported
};

struct FaultCase {
    const char* what;
    FaultyFileOps::Plan plan;
    Outcome outcome;
};

TEST_F(SaveFaults, EveryFaultPointIsReportedAndKeepsTheLastGoodSave) {
    const FaultCase cases[] = {
        {"the data folder cannot be made", {Call::MakeFolders, 1, Fault::Error, ENOTDIR}, Outcome::Kept},
        {"a read-only data folder", {Call::Open, 1, Fault::Error, EROFS}, Outcome::Kept},
        {"no permission in the data folder", {Call::Open, 1, Fault::Error, EACCES}, Outcome::Kept},
        {"the data folder is gone", {Call::Open, 1, Fault::Error, ENOENT}, Outcome::Kept},
        {"the first write fails", {Call::Write, 1, Fault::Error, EIO}, Outcome::Kept},
        {"the disk is full from the start", {Call::Write, 1, Fault::Error, ENOSPC}, Outcome::Kept},
        {"the disk fills halfway", {Call::Write, 2, Fault::FullDisk}, Outcome::Kept},
        {"a write takes nothing", {Call::Write, 2, Fault::Nothing}, Outcome::Kept},
        {"the sync fails", {Call::Sync, 1, Fault::Error, EIO}, Outcome::Kept},
        {"the close fails", {Call::Close, 1, Fault::Error, EIO}, Outcome::Kept},
        {"the rename fails", {Call::Rename, 1, Fault::Error, EACCES}, Outcome::Kept},
        {"short writes", {Call::Write, 1, Fault::Short}, Outcome::Replaced},
        {"a short last write", {Call::Write, 4, Fault::Short}, Outcome::Replaced},
        {"the folder cannot be opened for its sync", {Call::OpenFolder, 1, Fault::Error, EACCES},
         Outcome::Replaced},
        {"the folder does not take a sync", {Call::SyncFolder, 1, Fault::Error, EINVAL}, Outcome::Replaced},
        {"the folder's sync fails", {Call::SyncFolder, 1, Fault::Error, EIO}, Outcome::ReplacedButReported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        SaveDay(2);
        const std::string good = Bytes();
        ASSERT_EQ(SavedDay(), 2);
        const size_t from = log.Lines().size();
        auto ops = Install(c.plan);
        const bool wrote = SaveDay(3);
        Platform::SetFileOps({});
        ASSERT_TRUE(ops->Struck()) << "the fault point was never reached";
        EXPECT_FALSE(SaveSystem::IsSaving());
        EXPECT_EQ(TempFilesIn(world.Data().Path()), 0);
        const bool reported = LoggedSince(from, "Error Saving Data ");
        switch (c.outcome) {
            case Outcome::Kept:
                EXPECT_TRUE(reported);
                EXPECT_FALSE(wrote) << "a failed save told as a success";
                EXPECT_TRUE(Bytes() == good) << "the previous save changed";
                break;
            case Outcome::Replaced:
                EXPECT_FALSE(reported);
                EXPECT_TRUE(wrote);
                EXPECT_EQ(SavedDay(), 3);
                break;
            case Outcome::ReplacedButReported:
                // Written, but it may not survive a crash: not told as a sound save.
                EXPECT_TRUE(reported);
                EXPECT_FALSE(wrote);
                EXPECT_EQ(SavedDay(), 3);
                break;
        }
        // The game goes on, and its next save succeeds.
        EXPECT_TRUE(SaveDay(4));
        EXPECT_EQ(SavedDay(), 4);
    }
}

TEST_F(SaveFaults, AFailureAtAnyWriteCallOfALargeSaveKeepsTheLastGoodSave) {
    const int writes = CallsOfOneSave(Call::Write);
    ASSERT_GE(writes, 3) << "the record should take several write calls";
    for (int error : {EIO, ENOSPC}) {
        for (int n = 1; n <= writes; ++n) {
            SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " fails with " +
                         std::strerror(error));
            SaveDay(2);
            const std::string good = Bytes();
            const size_t from = log.Lines().size();
            Install({Call::Write, n, Fault::Error, error});
            EXPECT_FALSE(SaveDay(3));
            Platform::SetFileOps({});
            EXPECT_TRUE(LoggedSince(from, "Error Saving Data "));
            EXPECT_TRUE(Bytes() == good);
            EXPECT_EQ(TempFilesIn(world.Data().Path()), 0);
        }
    }
}

// A missing or unusable data folder, for real: its path runs through a plain file.
TEST_F(SaveFaults, ADataFolderThatCannotExistIsReportedAndNothingIsWritten) {
    const fs::path blocker = world.Data().Write("not_a_folder", "a plain file");
    Platform::SetDataDir(blocker / "saves");
    EXPECT_FALSE(SaveDay(2));
    EXPECT_TRUE(log.Contains("Error Saving Data "));
    EXPECT_FALSE(SaveSystem::IsSaving());
    std::string text;
    ASSERT_TRUE(Platform::ReadFile(blocker, text));
    EXPECT_EQ(text, "a plain file");
}

// The child saves with a kill planned at one call; returns how the child ended.
int SaveInAChildKilledAt(FaultyFileOps::Plan plan, const std::function<void()>& save) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        Platform::SetFileOps(std::make_shared<FaultyFileOps>(plan));
        save();
        ::_exit(3);  // the planned call never came
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(SaveFaults, AKillAtAnyFileCallOfASaveLeavesOneWholeSave) {
    const int writes = CallsOfOneSave(Call::Write);
    struct Point {
        Call call;
        int nth;
        int day_after;  // the save the file holds after the kill
    };
    std::vector<Point> points = {{Call::Open, 1, 2}};
    for (int n = 1; n <= writes; ++n) points.push_back({Call::Write, n, 2});
    points.push_back({Call::Sync, 1, 2});
    points.push_back({Call::Close, 1, 2});
    points.push_back({Call::Rename, 1, 2});
    points.push_back({Call::OpenFolder, 1, 3});
    points.push_back({Call::SyncFolder, 1, 3});
    for (const auto& p : points) {
        SCOPED_TRACE(std::string("killed at ") + FaultyFileOps::Name(p.call) + " " + std::to_string(p.nth));
        SaveDay(2);
        int status = SaveInAChildKilledAt({p.call, p.nth, Fault::Kill}, [] { SaveDay(3); });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_EQ(SavedDay(), p.day_after);
        // What the killed save left is cleared at the next start, and nothing else.
        Platform::RemoveStaleTempFiles(world.Data().Path());
        EXPECT_EQ(TempFilesIn(world.Data().Path()), 0);
        EXPECT_EQ(SavedDay(), p.day_after);
    }
}

// A game saving over and over, killed at random moments: the file always loads whole and holds
// at least the last save the game finished.
TEST_F(SaveFaults, KillsAtRandomMomentsOfSavesInALoopLoseNothing) {
    SaveDay(1);
    std::mt19937 rng(7);
    int finished = 1;
    for (int kill = 0; kill < 30; ++kill) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            DataDirLock lock(Platform::DataDir());
            for (int day = finished + 1;; ++day) {
                SaveDay(day);
                if (::write(pipe_fds[1], &day, sizeof day) != sizeof day) ::_exit(4);
            }
        }
        ::close(pipe_fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 40000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int day = 0;
        while (::read(pipe_fds[0], &day, sizeof day) == sizeof day) finished = std::max(finished, day);
        ::close(pipe_fds[0]);
        const int saved = SavedDay();
        ASSERT_GE(saved, finished) << "kill " << kill << ": a finished save was lost or the file is damaged";
        finished = saved;
        // The next game starts on what is there.
        Forget();
        Platform::RemoveStaleTempFiles(world.Data().Path());
        PlayerData::LoadLast();
        ASSERT_EQ(PlayerData::Get()->day, saved);
    }
    EXPECT_GT(finished, 5) << "the children should have finished saves between the kills";
}

TEST_F(SaveFaults, ACopyThatMayNotWriteReportsItsSavesAndLeavesTheFileAlone) {
    SaveDay(2);
    const std::string good = Bytes();
    Platform::RefuseWrites("the data folder is in use by another copy of the game");
    EXPECT_FALSE(SaveDay(3));
    Platform::RefuseWrites("");
    EXPECT_TRUE(log.Contains("Error Saving Data "));
    EXPECT_TRUE(log.Contains("in use by another copy"));
    EXPECT_TRUE(Bytes() == good);
}

// The real game started on a data folder that another running game holds: it says so, plays,
// and leaves the folder to the other, whose saves stay whole.
TEST_F(SaveFaults, ASecondGameOnTheSameDataFolderPlaysWithoutTouchingIt) {
    const fs::path game = fs::path(TARNWICK_BINARY_DIR) / "tarnwick";
    ASSERT_TRUE(fs::exists(game)) << game;
    SaveDay(1);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    std::fflush(nullptr);
    pid_t holder = ::fork();
    if (holder == 0) {
        DataDirLock lock(Platform::DataDir());
        char held = lock.Held() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(4);
        int day = 2;
        // Saves until told to stop (the pipe closes).
        ::fcntl(done[0], F_SETFL, O_NONBLOCK);
        ::close(done[1]);
        char c;
        while (::read(done[0], &c, 1) < 0 && errno == EAGAIN) SaveDay(day++);
        ::_exit(day > 2 ? 0 : 5);
    }
    ::close(done[0]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');

    const fs::path out = world.Data().Path() / "second.out";
    const std::string command = game.string() + " --headless --frames 120 --seed 3 --content " +
                                TestWorld::DefaultContent().string() + " --data-dir " +
                                world.Data().Path().string() + " >" + out.string() + " 2>&1";
    const int code = std::system(command.c_str());
    ::close(done[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first game's saves stopped";

    std::string said;
    Platform::ReadFile(out, said);
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("in use by another copy of the game: playing without saving"), std::string::npos) << said;
    EXPECT_GT(SavedDay(), 2) << "the first game's last save is whole";
    EXPECT_EQ(TempFilesIn(world.Data().Path()), 0);
}

}  // namespace
}  // namespace Tarnwick
