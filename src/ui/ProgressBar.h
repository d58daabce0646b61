#pragma once
#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

// A value shown as a filling bar, jumping to a new value or rolling to it over 2 s.
class ProgressBar : public Component {
public:
    static void Describe(Fields<ProgressBar>& f) {
        f.Field("bar_fill", &ProgressBar::bar_fill)
            .Field("bar_text", &ProgressBar::bar_text)
            .Field("max_value", &ProgressBar::max_value)
            .Field("min_value", &ProgressBar::min_value)
            .Field("current_value", &ProgressBar::current_value);
    }

    Ref<Image> bar_fill;
    Ref<Text> bar_text;  // optional
    int32_t max_value = 100;
    int32_t min_value = 0;
    int32_t target_value = 0;
    int32_t current_value = 0;
    int32_t start_value = 0;
    float current_value_float = 0.f;
    float timer = 0.f;

    void SetMax(int32_t v) { max_value = v; }
    void SetMin(int32_t v) { min_value = v; }
    // Jumps to v at once.
    void SetValue(int32_t v);
    // Rolls from the start value to v over 2 s.
    void SetValueRoll(int32_t v);
    // (value - min) / (max - min); 0 when max is not above min, so a bar without a range is empty.
    float Fill() const;

    // Nearest integer, halves to even, clamped to the 32-bit range (NaN: 0).
    static int32_t RoundHalfEven(double v);

protected:
    void Start() override { start_value = current_value; }
    void Update() override;
};

}  // namespace Tarnwick
