// Start-up to the first frame of the Meadow: the game run with `--frames 1`, headless and
// rendered offscreen, from a fresh data folder (cold) and again on the same folder (warm: what
// the first start left there, such as the navigation cache, is used). Timed from launching the
// process to its report that the frame ran ("ran 1 frames", printed before the game shuts down),
// so the figure holds the process's start, its libraries, the content and the first frame, and
// not the tear-down at exit; the whole process is printed beside it. Medians of several runs.
// The game is started directly, as a player's launcher starts it, not through a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchClock.h"

namespace {
namespace fs = std::filesystem;

// A run that fails is remembered, so that its time is not reported as a start-up.
bool g_failed = false;

struct Times {
    double first_frame = 0, exit = 0;
};

// The game with these arguments (and these extra environment settings), its output read
// through a pipe as it comes.
struct Command {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string Text() const {
        std::string text;
        for (auto& e : env) text += e + " ";
        for (size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
        return text;
    }
};

Times Run(const Command& command) {
    Times t;
    std::vector<char*> argv, envp;
    for (auto& a : command.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : command.env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        g_failed = true;
        return t;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const double start = Tarnwick::Bench::NowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "failed to start: %s\n", command.Text().c_str());
        g_failed = true;
        return t;
    }
    // Lines are split as they come; the report is found at the start of one.
    std::string pending;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        pending.append(buffer, static_cast<size_t>(n));
        size_t line_end;
        while ((line_end = pending.find('\n')) != std::string::npos) {
            if (t.first_frame == 0 && pending.compare(0, 12, "ran 1 frames") == 0)
                t.first_frame = Tarnwick::Bench::NowMs() - start;
            pending.erase(0, line_end + 1);
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    t.exit = Tarnwick::Bench::NowMs() - start;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok || t.first_frame == 0) {
        std::fprintf(stderr, "failed (status %d%s): %s\n", status, t.first_frame == 0 ? ", no first frame" : "",
                     command.Text().c_str());
        g_failed = true;
    }
    return t;
}

// The 1-minute load average, printed beside the figures: wall times of whole processes follow
// how busy the machine is.
std::string LoadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "unknown";
    char text[32] = "";
    const bool read = std::fscanf(f, "%31s", text) == 1;
    std::fclose(f);
    return read ? text : "unknown";
}

}  // namespace

int main() {
    using namespace Tarnwick;
    const fs::path data = fs::temp_directory_path() / "tarnwick-bench-startup";
    const std::string app = TARNWICK_APP_PATH;
    const std::vector<std::string> common = {"--frames", "1", "--seed", "1", "--verbose", "--content",
                                             TARNWICK_SOURCE_DIR "/content", "--data-dir", data.string()};
    Command headless{{app, "--headless"}, {}};
    headless.args.insert(headless.args.end(), common.begin(), common.end());
    const fs::path shot = fs::temp_directory_path() / "tarnwick-bench-startup.png";
    Command rendered{{app, "--screenshot", shot.string()}, {"SDL_VIDEODRIVER=offscreen"}};
    rendered.args.insert(rendered.args.end(), common.begin(), common.end());
    Run(headless);  // the executable and its libraries in the page cache
    struct Case {
        const char* name;
        const Command* command;
        bool cold;
        const char* aim;
        double limit;
    } cases[] = {
        {"start-up to the first frame, headless, cold", &headless, true, "under 100 ms", 100},
        {"start-up to the first frame, headless, warm", &headless, false, "under 50 ms", 50},
        {"start-up to the first frame, rendered offscreen, cold", &rendered, true, "reference", 0},
        {"start-up to the first frame, rendered offscreen, warm", &rendered, false, "reference", 0},
    };
    std::printf("machine load (1-minute average) %s\n", LoadAverage().c_str());
    bool all_ran = true;
    for (const Case& c : cases) {
        g_failed = false;
        fs::remove_all(data);
        if (!c.cold) Run(*c.command);
        std::vector<double> first, whole;
        for (int r = 0; r < 5; ++r) {
            if (c.cold) fs::remove_all(data);
            const Times t = Run(*c.command);
            first.push_back(t.first_frame);
            whole.push_back(t.exit);
        }
        std::sort(first.begin(), first.end());
        std::sort(whole.begin(), whole.end());
        const double ms = first[first.size() / 2];
        char figure[64] = "run failed";
        if (!g_failed) std::snprintf(figure, sizeof figure, "%.0f ms (%.0f to exit)", ms, whole[whole.size() / 2]);
        Bench::Report(c.name, figure, c.aim, !g_failed && (c.limit <= 0 || ms < c.limit));
        all_ran = all_ran && !g_failed;
    }
    fs::remove_all(data);
    std::error_code ec;
    fs::remove(shot, ec);
    return all_ran ? 0 : 1;
}
