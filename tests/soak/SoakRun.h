#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Tarnwick {

class Engine;
class TempDir;

struct SoakOptions {
    uint64_t seed = 1;
    double hours = 48;     // game hours to run
    float speed = 1.f;     // game speed multiplier (more game time per frame)
    bool verbose = false;  // prints each invariant check
    uint64_t frames = 0;   // stops after this many frames (0: only the game hours count)
    double minutes = 0;    // stops after this much wall-clock time (0: no limit)
    // Draws every frame offscreen (Mesa's software renderer), so that the draw paths run too;
    // `screenshot` names a PNG of the last frame.
    bool render = false;
    std::string screenshot;
};

// A headless game of the default content played by a random hand: input anywhere on the screen
// and past its edges, and direct calls of the game's operations, drawn from one weighted table.
// Every game hour (and after every scene change) the invariants of the player state and the
// scene are checked; the first broken one ends the run with the seed and the frame.
class SoakRun {
public:
    explicit SoakRun(SoakOptions options);
    ~SoakRun();

    // 0 when every check held; 1 after printing the first failure.
    int Run();

    uint64_t Frames() const;
    int Checks() const { return checks_; }
    double HoursPlayed() const { return hours_done_; }
    int ActionsDone() const { return actions_done_; }

    // One row of the table: a name for the failure message, a weight, and what it does.
    struct Action {
        const char* name;
        int weight;
        std::function<void(SoakRun&)> run;
    };
    static const std::vector<Action>& Table();

    // Helpers the actions use.
    std::mt19937_64 rng;
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // A point on the screen or up to a fifth of it past any edge.
    struct Point {
        float x, y;
    };
    Point AnyPoint();
    // Runs fn after `frames` more frames (0: before the next frame).
    void Later(int frames, std::function<void()> fn);
    Engine& GetEngine() { return *engine_; }
    void Fail(const std::string& what);

private:
    void Check(const char* when);
    std::string SaveLoadSaveDiff();

    SoakOptions options_;
    std::unique_ptr<TempDir> data_;
    std::unique_ptr<Engine> engine_;
    struct Display;
    std::unique_ptr<Display> display_;
    bool Draw();
    struct Pending {
        uint64_t frame;
        std::function<void()> fn;
    };
    std::deque<Pending> pending_;
    std::string last_action_ = "(none)";
    int checks_ = 0;
    double hours_done_ = 0;
    int actions_done_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace Tarnwick
