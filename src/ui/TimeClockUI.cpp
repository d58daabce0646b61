#include "ui/TimeClockUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/PlayerData.h"

namespace Tarnwick {

std::string TimeClockUI::TimeText(float day_time) {
    // Clamped first: a damaged save can hold any float, and casting NaN or a huge one is undefined.
    const double t = std::isfinite(day_time) ? std::clamp(double(day_time), 0.0, 1e6) : 0.0;
    const int hours = static_cast<int>(std::floor(t));
    const int minutes = static_cast<int>(std::floor(std::fmod(t * 60.0, 60.0)));
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", hours, minutes);
    return text;
}

void TimeClockUI::Update() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    if (Text* day = day_txt.Get()) day->SetText("DAY " + std::to_string(pdata->day));
    if (Text* time = time_txt.Get()) time->SetText(TimeText(pdata->day_time));
    if (Image* fill = clock_fill.Get()) {
        const float t = pdata->day_time;
        fill->fill_clockwise = t <= 12.f;
        fill->SetFillAmount(t <= 12.f ? t / 12.f : 1.f - (t - 12.f) / 12.f);
    }
}

}  // namespace Tarnwick
