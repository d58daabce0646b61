/*
 * Exercises the character's attributes over simulated time: their drift per game hour, the bonuses
 * and factors that change it, sleep, refilling, starvation, saving and the verbose log. Tests set
 * values directly in the player data, let frames run through Seconds or Steps, then compare what
 * the character has made of them. Expected changes are rates per game hour times kHoursPerSecond,
 * so they hold only at the game speed named beside them. The fixture supplies the world, the scene
 * and the character; the two helpers here only look up a bonus effect and place an aura.
 */
#include <gtest/gtest.h>

#include "actions/ActionSleep.h"
#include "data/BonusEffectData.h"
#include "engine/core/Log.h"
#include "player/CharacterPack.h"
#include "world/BonusAura.h"

namespace Tarnwick {
namespace {

using Attributes = CharacterPackTest;

// Game hours per real second of the pack (game_time_mult 24) without sleep.
constexpr float kHoursPerSecond = 24.f / 3600.f;

const BonusEffectData* Bonus(TestWorld& world, const char* id) {
    return world.GetEngine().Content().Get<BonusEffectData>(id);
}

// The aura does not own the effect, which belongs to the loaded content. Callers that need the
// aura gone must destroy its scene object themselves.
BonusAura* AddAura(Scene& scene, const Vec3& pos, const BonusEffectData* effect, float range) {
    SceneObject* o = scene.CreateObject("Aura");
    o->GetTransform().SetPosition(pos);
    auto* aura = o->AddComponent<BonusAura>();
    aura->effect = effect;
    aura->range = range;
    return aura;
}

TEST_F(Attributes, a_new_game_starts_each_attribute_at_its_start_value) {
    for (AttributeType t : {AttributeType::Health, AttributeType::Hunger, AttributeType::Thirst})
        EXPECT_NEAR(Attr(t), 100.f, 0.1f);
    // XP stands for an attribute this pack does not define; its maximum then reads as 0, which the
    // capping test below relies on.
    EXPECT_FALSE(Data().HasAttribute(AttributeType::XP));
    EXPECT_FLOAT_EQ(pc->GetAttributeMax(AttributeType::XP), 0.f);
}

TEST_F(Attributes, hourly_rates_with_bonuses_from_food_equipment_and_auras) {
    struct Case {
        const char* name;
        bool timed, aura_inside, aura_outside, two_auras;
        float rate;  // hunger change per game hour
    };
    const Case cases[] = {
        {"the attribute's own rate", false, false, false, false, -100.f},
        {"a timed bonus of the attribute", true, false, false, false, -50.f},
        {"an aura strictly inside its range", false, true, false, false, -50.f},
        {"an aura at its range counts nothing", false, false, true, false, -100.f},
        {"two auras of the type add up", false, true, false, true, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one character, so hunger and the timed bonus are reset here and the
        // auras are destroyed at the end of the pass. Otherwise one case's bonus would still count
        // in the next.
        Data().SetAttributeValue(AttributeType::Hunger, 50);
        Data().RemoveTimedBonus(BonusType::HungerUp);
        std::vector<SceneObject*> made;
        if (c.timed) Data().AddTimedBonus(BonusType::HungerUp, 50, 10);
        if (c.aura_inside) made.push_back(&AddAura(S(), {1, 0, 0}, Bonus(*world, "Bonuses/hunger_up"), 2)->GetSceneObject());
        if (c.two_auras) made.push_back(&AddAura(S(), {0, 0, 1}, Bonus(*world, "Bonuses/hunger_up"), 2)->GetSceneObject());
        // At a distance of exactly 2 with a range of 2, this pins the comparison as strict: the
        // rate must stay at -100.
        if (c.aura_outside) made.push_back(&AddAura(S(), {2, 0, 0}, Bonus(*world, "Bonuses/hunger_up"), 2)->GetSceneObject());
        Seconds(1.f);
        // One second is 1/150 of a game hour, so -100 an hour gives about -0.667 and -50 about
        // -0.333. Two auras of +50 cancel the drift entirely.
        EXPECT_NEAR(Attr(AttributeType::Hunger) - 50.f, c.rate * kHoursPerSecond, 1e-3f);
        for (SceneObject* o : made) S().DestroyNow(o);
    }
}

TEST_F(Attributes, speed_bonuses_add_and_empty_attributes_multiply_their_factors) {
    Equip("boots");
    Data().AddTimedBonus(BonusType::SpeedBoost, 0.25f, 10);
    Steps(1);
    // The timed bonus is added as 0.25 to the sum, not multiplied in; the base speed and the boots
    // make up the other 1.5.
    EXPECT_FLOAT_EQ(pc->move_speed_mult, 1.75f);
    Data().SetAttributeValue(AttributeType::Hunger, 0);
    Data().SetAttributeValue(AttributeType::Thirst, 0);
    Data().SetAttributeValue(AttributeType::Health, 50);
    Seconds(1.f);
    // With hunger and thirst both empty their factors multiply to 0.25, applied on top of the
    // bonus sum: 1.75 * 0.25 = 0.4375.
    EXPECT_FLOAT_EQ(pc->move_speed_mult, 1.75f * 0.25f);
    // Each empty attribute costs 100 health per game hour.
    EXPECT_NEAR(50.f - Attr(AttributeType::Health), 200.f * kHoursPerSecond, 1e-3f);
}

TEST_F(Attributes, an_attribute_the_character_lacks_never_moves_and_caps_at_zero) {
    Data().SetAttributeValue(AttributeType::XP, 5);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Attr(AttributeType::XP), 5.f);
    pc->EatItem(nullptr, 0);
    // The cap passed in is 0, so 5 + 3 is cut down to 0 rather than stored as 8.
    Data().AddAttributeValue(AttributeType::XP, 3, pc->GetAttributeMax(AttributeType::XP));
    EXPECT_FLOAT_EQ(Attr(AttributeType::XP), 0.f);
}

TEST_F(Attributes, sleep_runs_every_rate_faster_adds_the_bed_rates_and_ends_on_movement) {
    ActionSleep bed;
    bed.sleep_hunger_hour = 50.f;
    bed.sleep_speed_mult = 8.f;
    Data().SetAttributeValue(AttributeType::Hunger, 50);
    pc->Sleep(&bed);
    Seconds(1.f);
    EXPECT_TRUE(pc->IsSleeping());
    EXPECT_FLOAT_EQ(Game().speed_multiplier, 8.f);
    // The drift (-100) and the bed (+50) both run eight times faster.
    EXPECT_NEAR(Attr(AttributeType::Hunger) - 50.f, -50.f * 8.f * kHoursPerSecond, 2e-3f);
    pc->MoveTo({10, 0, 0});
    Seconds(1.f);
    EXPECT_FALSE(pc->IsSleeping());
    EXPECT_FLOAT_EQ(Game().speed_multiplier, 1.f);
}

TEST_F(Attributes, refill_from_a_video_tops_up_and_lifts_low_happiness_only) {
    struct Case {
        float happiness, expected;
    };
    // Values of 49 and below gain 50 while 60 is left alone, so the refill lifts happiness by a
    // fixed amount instead of filling it like health.
    for (Case c : {Case{60.f, 60.f}, Case{40.f, 90.f}, Case{49.f, 99.f}, Case{0.f, 50.f}}) {
        SCOPED_TRACE(c.happiness);
        Data().SetAttributeValue(AttributeType::Health, 10);
        Data().SetAttributeValue(AttributeType::Happiness, c.happiness);
        pc->RefreshAllHealths();
        EXPECT_FLOAT_EQ(Attr(AttributeType::Health), 100.f);
        EXPECT_FLOAT_EQ(Attr(AttributeType::Happiness), c.expected);
    }
}

TEST_F(Attributes, starving_kills_and_the_game_is_over_two_seconds_later) {
    // Empty hunger drains 100 health an hour, about 0.67 a second, so 0.02 lasts roughly 0.03
    // seconds and two steps are enough to die.
    Data().SetAttributeValue(AttributeType::Health, 0.02f);
    Data().SetAttributeValue(AttributeType::Hunger, 0);
    int deaths = 0;
    pc->onDeath.Add([&] { ++deaths; });
    Steps(2);
    ASSERT_TRUE(pc->IsDead());
    EXPECT_EQ(deaths, 1);
    // Thirst is the value watched here, because hunger is already empty and could not show a
    // further fall.
    const float hunger = Attr(AttributeType::Thirst);
    Seconds(1.5f);
    EXPECT_TRUE(Game().Enabled());
    EXPECT_FLOAT_EQ(Attr(AttributeType::Thirst), hunger) << "a dead character's values stay";
    // The two waits add up to 2.1 seconds, bracketing the two-second delay: still running at 1.5,
    // over by 2.1.
    Seconds(0.6f);
    EXPECT_FALSE(Game().Enabled());
}

TEST_F(Attributes, a_save_while_dead_writes_nothing) {
    const auto file = world->Data().Path() / "player.data";
    // Saving while alive first proves that this path is the one written. The file is then removed,
    // so its absence after the second save means something.
    Game().Save();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
    Data().SetAttributeValue(AttributeType::Health, 0.f);
    Steps(1);
    ASSERT_TRUE(pc->IsDead());
    Game().Save();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Attributes, a_verbose_run_prints_the_clock_and_the_values_at_the_start_and_each_game_hour) {
    Data().day_time = 6.5f;
    Game().SetGameSpeedMultiplier(150.f);  // one game hour per second
    std::vector<std::string> lines;
    {
        LogCapture log;
        Log::SetVerbose(true);
        Seconds(0.8f);  // 6:30 to about 7:18
        // The verbose flag is static and would carry over into later tests, so it is switched off
        // before the capture ends.
        Log::SetVerbose(false);
        for (const std::string& line : log.Lines())
            if (line.find("Hunger") != std::string::npos) lines.push_back(line);
    }
    // The first frame's own minute, then the hour.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("day 1, 06:31: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("day 1, 07:00: "), std::string::npos) << lines[1];
    // Skips the 7 characters of "Hunger " and lets stof stop at the first character that is not
    // part of the number.
    auto hunger = [](const std::string& line) { return std::stof(line.substr(line.find("Hunger ") + 7)); };
    // From 06:31 to 07:00 is 29 game minutes, so hunger should fall by 100 * 29 / 60, about 48.3.
    EXPECT_NEAR(hunger(lines[0]) - hunger(lines[1]), 100.f * 29.f / 60.f, 0.5f) << "a rate of -100 an hour";
}

}  // namespace
}  // namespace Tarnwick
