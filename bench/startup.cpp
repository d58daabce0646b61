// Start-up to the first frame of the Meadow: the game run with `--frames 1`, headless and
// rendered offscreen, from a fresh data folder (cold) and again on the same folder (warm: what
// the first start left there, such as the navigation cache, is used). Timed from launching the
// process to its report that the frame ran ("ran 1 frames", printed before the game shuts down),
// so the figure holds the process's start, its libraries, the content and the first frame, and
// not the tear-down at exit; the whole process is printed beside it. Medians of several runs.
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

Times Run(const std::string& command) {
    Times t;
    const double start = Tarnwick::Bench::NowMs();
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        g_failed = true;
        return t;
    }
    char line[512];
    while (std::fgets(line, sizeof line, p))
        if (t.first_frame == 0 && std::strncmp(line, "ran 1 frames", 12) == 0)
            t.first_frame = Tarnwick::Bench::NowMs() - start;
    const int rc = pclose(p);
    t.exit = Tarnwick::Bench::NowMs() - start;
    if (rc != 0 || t.first_frame == 0) {
        std::fprintf(stderr, "failed (%d%s): %s\n", rc, t.first_frame == 0 ? ", no first frame" : "",
                     command.c_str());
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
    const std::string common = " --frames 1 --seed 1 --verbose --content " TARNWICK_SOURCE_DIR "/content --data-dir " +
                               data.string();
    const std::string headless = app + " --headless" + common;
    const fs::path shot = fs::temp_directory_path() / "tarnwick-bench-startup.png";
    const std::string rendered =
        "SDL_VIDEODRIVER=offscreen " + app + " --screenshot " + shot.string() + common;
    Run(headless);  // the executable and its libraries in the page cache
    struct Case {
        const char* name;
        const std::string* command;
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
