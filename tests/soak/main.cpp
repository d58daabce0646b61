// The soak executable: `soak [--days N | --hours N] [--frames N] [--minutes N] [--seed S] [--speed M] [--render]
// [--screenshot FILE] [--verbose]`.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameTypes.h"
#include "SoakRun.h"

// Exits with 2 for a bad command line, before any game is built, and otherwise with the 0 or 1 of
// SoakRun::Run, so a script can tell misuse from a failed check.
int main(int argc, char** argv) {
    Tarnwick::SoakOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option by advancing the loop's own index, so the value is
        // not read again as an option. The text must be a number to its last character and not
        // negative: "12x" stops at the x and is refused, and NaN fails the comparison with 0.
        auto number = [&](double& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == '\0' && out >= 0;
        };
        double n = 0;
        bool ok = true;
        // The comma operator stores the value even when parsing failed; that does no harm, because
        // a false ok leaves main before options is used. "--days 2" gives 48 hours.
        if (a == "--days") ok = number(n), options.hours = n * 24;
        else if (a == "--hours") ok = number(n), options.hours = n;
        else if (a == "--seed") ok = number(n), options.seed = static_cast<uint64_t>(n);
        else if (a == "--speed") ok = number(n) && n > 0, options.speed = static_cast<float>(n);
        else if (a == "--frames") ok = number(n), options.frames = static_cast<uint64_t>(n);
        else if (a == "--minutes") ok = number(n), options.minutes = n;
        else if (a == "--render") options.render = true;
        else if (a == "--screenshot" && i + 1 < argc) options.screenshot = argv[++i], options.render = true;
        else if (a == "--verbose") options.verbose = true;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr,
                         "usage: soak [--days N | --hours N] [--frames N] [--minutes N] [--seed S] [--speed M] [--render]\n"
                         "            [--screenshot FILE] [--verbose]\n"
                         "  bad or unknown option '%s'\n",
                         a.c_str());
            return 2;
        }
    }
    Tarnwick::RegisterGameTypes();
    Tarnwick::SoakRun run(options);
    int code = run.Run();
    // Read after the run, so the peak covers the whole game; Linux reports ru_maxrss in kilobytes,
    // hence the division by 1024.
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("soak: seed %llu, %.1f game hours, %llu frames%s, %d actions, %d checks: %s\n",
                static_cast<unsigned long long>(options.seed), run.HoursPlayed(),
                static_cast<unsigned long long>(run.Frames()), options.render ? " drawn" : "", run.ActionsDone(),
                run.Checks(), code == 0 ? "clean" : "FAILED");
    // Apart from the rest, which replays compare: the peak varies from run to run.
    std::fprintf(stderr, "soak: peak memory %ld MB\n", usage.ru_maxrss / 1024);
    return code;
}
