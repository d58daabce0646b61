#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/input/Key.h"

namespace Tarnwick {

// Timed input events read from a small text file, replayed into Input for tests and demos.
// One event per line: `TIME COMMAND ARGS...`, TIME in seconds of engine time; `#` starts a comment.
//   key_down KEY | key_up KEY | key KEY SECONDS   (held for that long)
//   move X Y                                      (pointer, pixels from the bottom-left)
//   press BUTTON | release BUTTON | click BUTTON  (0 left, 1 right, 2 middle; click releases a frame later)
//   scroll DY
//   touch_down ID X Y | touch_move ID X Y | touch_up ID
//   screen W H
class InputScript {
public:
    enum class Op { KeyDown, KeyUp, Move, Press, Release, Scroll, TouchDown, TouchMove, TouchUp, Screen };
    struct Event {
        double time = 0;
        Op op = Op::KeyDown;
        Key key = Key::None;
        int id = 0;  // button or touch id
        Vec2 value{0.f};
        int line = 0;
    };

    // Parses text; on errors returns false and fills `errors` with "file:line: message".
    bool Parse(const std::string& text, const std::string& file, std::vector<std::string>& errors);
    bool Load(const std::filesystem::path& path, std::vector<std::string>& errors);

    // Feeds Input with every event due at `now` not fed yet, in time order (file order for ties).
    void Apply(double now);
    bool Finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& Events() const { return events_; }
    double Duration() const { return events_.empty() ? 0 : events_.back().time; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
};

}  // namespace Tarnwick
