/*
 * Tests two helpers of the game program without starting it. ParseGameOptions must accept good
 * arguments and turn down bad ones with a telling message, and DayClockText must give a valid
 * clock time for any float.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameApp.h"
#include "state/PlayerData.h"

namespace Tarnwick {
namespace {

TEST(GameAppTest, the_command_line_takes_its_options_and_refuses_bad_values_with_a_message) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--seed", "7"}, nullptr},
        {{"--frames", "0"}, nullptr},
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "needs a number"},
        {{"--frames", "12x"}, "needs a number"},
        // A count past int's range wrapped around, and a negative one ran a headless game forever.
        {{"--frames", "4294967297"}, "0 to"},
        {{"--frames", "-5"}, "0 to"},
        {{"--wibble"}, "unknown option"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string error;
        bool ok = ParseGameOptions(c.args, options, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.args[0] << ": " << error;
            // Skips the message check, since searching for a null c.error would be undefined
            // behaviour.
            continue;
        }
        EXPECT_FALSE(ok) << c.args.back();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The table only checks acceptance, so this parse confirms that the values reach the options.
    GameOptions options;
    std::string error;
    ASSERT_TRUE(ParseGameOptions({"--frames", "600", "--seed", "7"}, options, error));
    EXPECT_EQ(options.frames, 600);
    EXPECT_EQ(options.seed, 7u);
}

TEST(GameAppTest, the_day_clock_reads_whole_minutes_and_stays_in_the_day_for_any_time_value) {
    struct Case {
        float day_time;
        const char* text;
    };
    // Minutes are cut off, not rounded: 23.9999 hours is 1439.99 minutes and shows 23:59, not
    // 24:00. Values below 0 and NaN read as 00:00, and values past the day's end, infinity
    // included, as 23:59.
    const Case cases[] = {
        {6.0666667f, "day 3, 06:04"}, {0.f, "day 3, 00:00"},   {23.9999f, "day 3, 23:59"},
        {-2.f, "day 3, 00:00"},       {1e30f, "day 3, 23:59"}, {NAN, "day 3, 00:00"},
        {INFINITY, "day 3, 23:59"},
    };
    for (const Case& c : cases) {
        PlayerData pdata;
        pdata.day = 3;
        pdata.day_time = c.day_time;
        EXPECT_EQ(DayClockText(pdata), c.text) << c.day_time;
    }
}

}  // namespace
}  // namespace Tarnwick
