/*
 * Reads a text of timed commands into a list of events and feeds them to Input as time passes.
 * Parse checks each line by itself, turns `key` and `click` into a press and a later release, and
 * sorts the result by time. Apply walks that sorted list with one index that only moves forward,
 * so an event is fed once. Load adds the file checks in front of Parse; both report problems as
 * text in the caller's error list.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/input/Input.h"

namespace Tarnwick {
namespace {

// The whole word has to be a number: "1.5" passes, while "1.5s", "nan" and "inf" are refused.
bool ReadNumber(std::istringstream& in, double& out) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool ReadInt(std::istringstream& in, int& out) {
    double d = 0;
    // Goes through a double, so "2.0" counts as 2 and "2.5" is refused. The size limit keeps the
    // cast below in range.
    if (!ReadNumber(in, d) || d != std::floor(d) || std::fabs(d) > 1e6) return false;
    out = static_cast<int>(d);
    return true;
}

}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    events_.clear();
    next_ = 0;
    // The list may already hold errors from elsewhere; only those added here decide the result.
    size_t errors_before = errors.size();
    std::istringstream lines(text);
    std::string raw;
    int line_no = 0;
    // A released click follows one frame later; a frame is at most this long in any run we make.
    constexpr double kClickGap = 1.0 / 30.0;
    // Pointer and scroll values become floats: far beyond any screen, but finite.
    constexpr double kMaxPixels = 1e7;
    while (std::getline(lines, raw)) {
        ++line_no;
        // Cuts at the first '#' wherever it stands, so a command may be followed by a comment.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream in(raw);
        std::string first;
        if (!(in >> first)) continue;
        auto fail = [&](const std::string& message) {
            errors.push_back(file + ":" + std::to_string(line_no) + ": " + message);
        };
        // The first word is read again on its own stream, which keeps the text as written for the
        // message.
        std::istringstream time_in(first);
        double time = 0;
        if (!ReadNumber(time_in, time) || time < 0) {
            fail("expected a time in seconds, found '" + first + "'");
            continue;
        }
        std::string command;
        if (!(in >> command)) {
            fail("expected a command after the time");
            continue;
        }
        Event e;
        e.time = time;
        e.line = line_no;
        bool ok = true;
        std::vector<Event> first_half;  // the press of `key` and `click`, kept only if the line is good
        auto key = [&]() {
            std::string name;
            // A missing name ends here too and is reported as unknown key ''.
            if (!(in >> name) || (e.key = KeyFromName(name)) == Key::None) {
                fail("unknown key '" + name + "'");
                return false;
            }
            return true;
        };
        auto point = [&]() {
            double x = 0, y = 0;
            if (!ReadNumber(in, x) || !ReadNumber(in, y)) {
                fail(command + " needs two numbers");
                return false;
            }
            if (std::fabs(x) > kMaxPixels || std::fabs(y) > kMaxPixels) {
                fail(command + " needs numbers of at most 10000000 pixels either way");
                return false;
            }
            e.value = Vec2(static_cast<float>(x), static_cast<float>(y));
            return true;
        };
        auto id = [&](const char* what, int max) {
            if (!ReadInt(in, e.id) || e.id < 0 || e.id > max) {
                fail(command + " needs a " + what);
                return false;
            }
            return true;
        };
        if (command == "key_down" || command == "key_up") {
            e.op = command == "key_down" ? Op::KeyDown : Op::KeyUp;
            ok = key();
        } else if (command == "key") {
            e.op = Op::KeyDown;
            double hold = 0;
            ok = key();
            if (ok && (!ReadNumber(in, hold) || hold < 0)) {
                fail("key needs a duration in seconds");
                ok = false;
            }
            if (ok) {
                // The event is stored as the press and then reused as the release. A `key` line at
                // time 2 with a hold of 0.5 gives KeyDown at 2 and KeyUp at 2.5; a hold of 0 gives
                // both at 2, press first.
                first_half.push_back(e);
                e.op = Op::KeyUp;
                e.time = time + hold;
            }
        } else if (command == "move") {
            e.op = Op::Move;
            ok = point();
        } else if (command == "press" || command == "release" || command == "click") {
            e.op = command == "release" ? Op::Release : Op::Press;
            ok = id("button 0, 1 or 2", Input::kButtons - 1);
            if (ok && command == "click") {
                // Split like `key`, but with a fixed gap: a click at 1.0 is released at about
                // 1.033.
                first_half.push_back(e);
                e.op = Op::Release;
                e.time = time + kClickGap;
            }
        } else if (command == "scroll") {
            e.op = Op::Scroll;
            double dy = 0;
            if (!ReadNumber(in, dy)) {
                fail("scroll needs a number");
                ok = false;
            } else if (std::fabs(dy) > kMaxPixels) {
                fail("scroll needs a number of at most 10000000 either way");
                ok = false;
            }
            e.value = Vec2(0.f, static_cast<float>(dy));
        } else if (command == "touch_down" || command == "touch_move") {
            e.op = command == "touch_down" ? Op::TouchDown : Op::TouchMove;
            // The point is read only after a good id, so a bad line gives one message, not two.
            ok = id("touch id", 1000) && point();
        } else if (command == "touch_up") {
            e.op = Op::TouchUp;
            ok = id("touch id", 1000);
        } else if (command == "screen") {
            e.op = Op::Screen;
            ok = point();
            if (ok && (e.value.x < 1 || e.value.y < 1 || e.value.x > 16384 || e.value.y > 16384)) {
                fail("screen needs a width and height from 1 to 16384");
                ok = false;
            }
        } else {
            fail("unknown command '" + command + "'");
            ok = false;
        }
        std::string extra;
        // Words left over refuse the line, which catches a wrong argument count.
        if (ok && (in >> extra)) {
            fail("unexpected '" + extra + "' after " + command);
            ok = false;
        }
        if (ok) {
            // Good lines are kept even when others fail, so the event list can be filled although
            // Parse returns false.
            events_.insert(events_.end(), first_half.begin(), first_half.end());
            events_.push_back(e);
        }
    }
    // Needed because a release can fall after events of later lines, and Apply stops at the first
    // event not yet due. The stable sort keeps file order for equal times, so a press stays ahead
    // of its release.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return errors.size() == errors_before;
}

bool InputScript::Load(const std::filesystem::path& path, std::vector<std::string>& errors) {
    // A folder opens as an empty stream: refused like a missing file, as is a file far larger
    // than any script.
    constexpr uintmax_t kLargestScript = 16u << 20;
    std::error_code ec;
    // Errors about the file as a whole carry line number 0, as no line is to blame.
    if (!std::filesystem::is_regular_file(path, ec)) {
        errors.push_back(path.string() + ":0: cannot read the input script");
        return false;
    }
    if (std::filesystem::file_size(path, ec) > kLargestScript || ec) {
        errors.push_back(path.string() + ":0: the input script is larger than 16 MiB");
        return false;
    }
    // Bytes are read as they are; a carriage return at a line's end counts as white space when the
    // words are split.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path.string() + ":0: cannot read the input script");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path.string(), errors);
}

void InputScript::Apply(double now) {
    // The small allowance absorbs rounding in summed time: ten steps of 0.1 add up to just under
    // 1.0 and still reach an event at 1.0. A long step feeds all events that came due in it, and a
    // `now` that goes backwards replays nothing.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const Event& e = events_[next_++];
        switch (e.op) {
            case Op::KeyDown:
                Input::SetKey(e.key, true);
                break;
            case Op::KeyUp:
                Input::SetKey(e.key, false);
                break;
            case Op::Move:
                Input::SetPointer(e.value);
                break;
            case Op::Press:
                Input::SetMouseButton(e.id, true);
                break;
            case Op::Release:
                Input::SetMouseButton(e.id, false);
                break;
            case Op::Scroll:
                Input::AddScroll(e.value);
                break;
            case Op::TouchDown:
                Input::TouchDown(e.id, e.value);
                break;
            case Op::TouchMove:
                Input::TouchMove(e.id, e.value);
                break;
            case Op::TouchUp:
                Input::TouchUp(e.id);
                break;
            case Op::Screen:
                // Fractions are cut off: a width of 800.5 becomes 800. Parse has already held both
                // values between 1 and 16384.
                Input::SetScreenSize(static_cast<int>(e.value.x), static_cast<int>(e.value.y));
                break;
        }
    }
}

}  // namespace Tarnwick
