#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarnwick {

// The day counter, the time of day and a dial that fills clockwise until noon and empties
// counter-clockwise after it.
class TimeClockUI : public Component {
public:
    static void Describe(Fields<TimeClockUI>& f) {
        f.Field("day_txt", &TimeClockUI::day_txt)
            .Field("time_txt", &TimeClockUI::time_txt)
            .Field("clock_fill", &TimeClockUI::clock_fill);
    }

    Ref<Text> day_txt, time_txt;
    Ref<Image> clock_fill;

    // "6:30" for 6.5 hours: the hour unpadded, the minutes in two digits, both rounded down.
    static std::string TimeText(float day_time);

protected:
    void Update() override;
};

}  // namespace Tarnwick
