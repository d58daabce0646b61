/*
 * Moves a number toward its target and draws it as a fill amount and a label on each frame. The
 * two setters only write fields; Update does the moving and the drawing.
 */
#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Time.h"

namespace Tarnwick {

namespace {
constexpr float kRollSpeed = 0.5f;  // of the way per second: a roll takes 2 s
}

int32_t ProgressBar::RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    v = std::nearbyint(v);  // the default rounding mode: to nearest, halves to even
    v = std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(v);
}

void ProgressBar::SetValue(int32_t v) {
    target_value = current_value = start_value = v;
    current_value_float = static_cast<float>(v);
    timer = 0.f;
}

void ProgressBar::SetValueRoll(int32_t v) {
    target_value = v;
    timer = 0.f;
}

float ProgressBar::Fill() const {
    if (max_value <= min_value) return 0.f;
    // Double arithmetic keeps max - min from overflowing 32 bits when the range is wide.
    return static_cast<float>((double(current_value_float) - min_value) / (double(max_value) - min_value));
}

void ProgressBar::Update() {
    if (current_value == target_value) {
        // A value that has arrived becomes the start of the next roll.
        start_value = current_value;
    } else {
        timer += Time::DeltaTime();
        const float p = std::clamp(timer * kRollSpeed, 0.f, 1.f);
        // A roll from 0 to 100 has p = 0.5 after one second and shows 50.
        current_value_float = (1.f - p) * start_value + p * target_value;
        current_value = RoundHalfEven(current_value_float);
    }
    if (Image* fill = bar_fill.Get()) fill->SetFillAmount(Fill());
    if (Text* text = bar_text.Get()) text->SetText(std::to_string(current_value));
}

}  // namespace Tarnwick
