// libFuzzer target: input script text through the parser; anything it accepts is replayed into
// Input frame by frame, reading every query back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tarnwick;
    std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::vector<std::string> errors;
    bool ok = script.Parse(text, "fuzz.txt", errors);
    if (!ok) {
        if (errors.empty()) std::abort();  // every refusal has a reason
        for (auto& e : errors)
            if (e.rfind("fuzz.txt:", 0) != 0) std::abort();  // and names file and line
        return 0;
    }
    Input::Reset();
    Input::SetScreenSize(1280, 720);
    // At most a few thousand frames of 1/60 s, whatever times the script names.
    double now = 0;
    for (int frame = 0; frame < 4000 && !script.Finished(); ++frame) {
        script.Apply(now);
        volatile float sink = Input::MousePosition().x + Input::MouseScrollDelta().y + Input::GetAxis("Mouse X");
        for (int i = 0; i < Input::TouchCount(); ++i) sink = sink + Input::GetTouch(i).position.y;
        sink = sink + Input::ScreenWidth() + Input::ScreenHeight();
        (void)sink;
        now += 1.0 / 60.0;
    }
    Input::Reset();
    return 0;
}
