#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// What the player carries when the game starts: wood, stone and a hat.
const char* kSave = R"({"filename": "player", "version": "1.06", "last_save": "0001-01-01T00:00:00.0000000",
 "current_scene": "Meadow", "current_entry_index": -1, "current_pos": [0, 0, 0], "day": 1, "day_time": 6,
 "master_volume": 1, "music_volume": 1, "sfx_volume": 1,
 "attributes": [{"key": "Health", "value": 100}, {"key": "Hunger", "value": 100}, {"key": "Thirst", "value": 100},
                {"key": "Happiness", "value": 100}],
 "unique_ids": [], "timed_bonus_effects": [],
 "inventory": [{"key": 0, "value": {"item_id": "wood", "quantity": 12, "durability": 0}},
               {"key": 1, "value": {"item_id": "stone", "quantity": 7, "durability": 0}},
               {"key": 5, "value": {"item_id": "bark_hat", "quantity": 1, "durability": 40}}],
 "equipped_items": [], "removed_objects": [], "dropped_items": [], "built_constructions": [],
 "sowed_plants": [], "stored_items": []})";

struct Point {
    int x, y;
};
// Screen pixels (from the bottom-left) of what the player touches, for one screen size.
struct Screen {
    const char* size;
    bool touch;
    Point stone, empty, hat, head, craft, basics, axe, make;
};

std::string Press(const Point& p, double t, bool touch) {
    std::ostringstream s;
    if (touch) {
        s << t << " touch_down 1 " << p.x << " " << p.y << "\n" << t + 0.05 << " touch_up 1\n";
    } else {
        s << t << " move " << p.x << " " << p.y << "\n" << t + 0.02 << " click 0\n";
    }
    return s.str();
}

nlohmann::json Slot(const nlohmann::json& map, int key) {
    for (auto& e : map)
        if (e["key"] == key) return e["value"];
    return nullptr;
}

// The game as a player runs it, at a desktop's and a phone's sizes: taps and clicks move a
// stack, put on a hat and craft an axe from the recipe panel; the record at exit shows it.
TEST(HudPlay, moving_equipping_and_crafting_by_pointer_and_touch_at_three_screen_sizes) {
    const Screen screens[] = {
        {"1920x1080", false, {288, 66}, {848, 66}, {736, 66}, {68, 636}, {1846, 868}, {1848, 740}, {1618, 680},
         {1248, 388}},
        {"2400x1080", true, {449, 74}, {1075, 74}, {950, 74}, {76, 647}, {2317, 907}, {2319, 763}, {2062, 696},
         {1648, 370}},
        {"1080x2400", true, {227, 199}, {853, 199}, {728, 199}, {76, 1743}, {997, 351}, {193, 349}, {240, 635},
         {540, 854}},
    };
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.size);
        TempDir dir;
        auto json = dir.Write("save.json", kSave);
        std::filesystem::create_directories(dir.Path() / "data");
        std::string bin = TARNWICK_BINARY_DIR;
        std::string pack = bin + "/tarnwick-save pack " + json.string() + " " + (dir.Path() / "data/player.data").string();
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        // From 1 s on: the black panel of the scene start has faded out by then.
        std::string script = Press(sc.stone, 1.0, sc.touch) + Press(sc.empty, 1.4, sc.touch) +
                             Press(sc.hat, 1.8, sc.touch) + Press(sc.head, 2.2, sc.touch) +
                             Press(sc.craft, 2.6, sc.touch) + Press(sc.basics, 3.0, sc.touch) +
                             Press(sc.axe, 3.4, sc.touch) + Press(sc.make, 4.2, sc.touch);
        auto script_file = dir.Write("play.txt", script);
        auto dump = dir.Path() / "state.json";
        // Headless: the interface lays out and takes input at the screen size without drawing
        // (screenshots of the same script are in the README).
        std::string cmd = bin + "/tarnwick --headless --size " + sc.size +
                          " --frames 290 --seed 1 --script " + script_file.string() + " --content " +
                          TARNWICK_SOURCE_DIR + "/content --data-dir " + (dir.Path() / "data").string() +
                          " --dump-state " + dump.string() + " > " + (dir.Path() / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

        std::ifstream in(dump);
        nlohmann::json state = nlohmann::json::parse(in);
        const nlohmann::json& inv = state["inventory"];
        EXPECT_EQ(Slot(inv, 0), (nlohmann::json{{"item_id", "wood"}, {"quantity", 10}, {"durability", 0}}));
        EXPECT_EQ(Slot(inv, 6)["item_id"], "stone") << "the stone stack moved";
        EXPECT_EQ(Slot(inv, 6)["quantity"], 6) << "one stone paid for the axe";
        EXPECT_EQ(Slot(inv, 1)["item_id"], "axe") << "the axe goes to the first free slot";
        EXPECT_TRUE(Slot(inv, 5).is_null());
        EXPECT_EQ(Slot(state["equipped_items"], 1)["item_id"], "bark_hat");

    }
}

}  // namespace
}  // namespace Tarnwick
