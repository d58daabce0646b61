/*
 * Takes a crow through sitting, alarm, flight, landing, death, culling and pause in the small
 * world of CreaturePack.h. Each test places the player, makes a crow on the floor, may change
 * fields on the live component, then advances simulated time. The checks read the crow's state,
 * position and target point, and which of its two models is active.
 */
#include <gtest/gtest.h>

#include "creatures/CreaturePack.h"

namespace Tarnwick {
namespace {

using Birds = CreatureTest;

bool Shown(const Ref<SceneObject>& o) {
    return o && o->ActiveSelf();
}

TEST_F(Birds, a_crow_flies_off_when_the_player_comes_near_hides_aloft_and_lands_around_home) {
    MakePlayer({0, 0, 20});
    Bird* crow = MakeBird({0, 0, 0});
    Seconds(1.f);
    ASSERT_EQ(crow->state, BirdState::Sit);
    EXPECT_TRUE(Shown(crow->sit_model));
    EXPECT_FALSE(Shown(crow->fly_model));

    player->Teleport({0, 0, -3});
    Steps(1);
    ASSERT_EQ(crow->state, BirdState::Alerted);
    Seconds(0.4f);
    EXPECT_EQ(crow->state, BirdState::Alerted);
    // With the single step above, this makes 0.62 s since the player came near. At 0.42 s the crow
    // was still alerted, so take-off falls between the two.
    Seconds(0.2f);
    ASSERT_EQ(crow->state, BirdState::Fly);
    EXPECT_FALSE(Shown(crow->sit_model));
    EXPECT_TRUE(Shown(crow->fly_model));
    // The point aloft: 20 up, within wander_radius (4) on each axis.
    EXPECT_FLOAT_EQ(crow->target_pos.y, 20.f);
    EXPECT_LE(std::abs(crow->target_pos.x), 4.f);
    EXPECT_LE(std::abs(crow->target_pos.z), 4.f);

    player->Teleport({0, 0, 60});
    Seconds(3.f);  // 20 units at 10 per second
    EXPECT_TRUE(crow->HasReachedTarget());
    EXPECT_FALSE(Shown(crow->fly_model)) << "out of sight up there";
    EXPECT_EQ(crow->state, BirdState::Fly);

    // By now 5.5 to 5.7 s have passed since take-off. Coming down 20 units at 10 per second takes
    // 2 s, so the crow is still in the air.
    Seconds(2.5f);  // fly_duration 5 since take-off
    ASSERT_EQ(crow->state, BirdState::FlyDown);
    EXPECT_TRUE(Shown(crow->fly_model));
    EXPECT_NEAR(crow->target_pos.y, 0.f, 1e-3f);
    EXPECT_LE(std::abs(crow->target_pos.x), 4.f);
    EXPECT_LE(std::abs(crow->target_pos.z), 4.f);
    Seconds(3.f);
    EXPECT_EQ(crow->state, BirdState::Sit);
    EXPECT_TRUE(Shown(crow->sit_model));
    EXPECT_FALSE(Shown(crow->fly_model));
    EXPECT_NEAR(crow->GetFacing().y, 0.f, 1e-5f) << "it sits level";
    EXPECT_LT(Math::Distance(Pos(crow), crow->target_pos), 0.2f);
}

TEST_F(Birds, a_crow_takes_off_by_itself_after_sitting_long_enough) {
    MakePlayer({0, 0, 50});
    Bird* crow = MakeBird({0, 0, 0});
    crow->sit_duration = 2.f;
    Seconds(1.9f);
    EXPECT_EQ(crow->state, BirdState::Sit);
    Seconds(0.2f);
    EXPECT_EQ(crow->state, BirdState::Fly);
}

TEST_F(Birds, a_crow_whose_landing_rays_miss_its_ground_stays_aloft_and_retries) {
    MakePlayer({0, 0, 50});
    Bird* crow = MakeBird({0, 0, 0});
    crow->ground_layer = LayerBit(3);  // the floor is on layer 9
    crow->sit_duration = 0.f;
    Steps(2);
    ASSERT_EQ(crow->state, BirdState::Fly);
    Seconds(5.1f);
    EXPECT_EQ(crow->state, BirdState::Fly);
    EXPECT_LT(crow->state_timer, 0.2f) << "the timer restarted for the next try";
    // Now the mask matches the floor, so the next try can succeed once the restarted timer reaches
    // fly_duration again.
    crow->ground_layer = LayerBit(9);
    Seconds(5.1f);
    EXPECT_EQ(crow->state, BirdState::FlyDown);
}

TEST_F(Birds, a_crow_killed_in_flight_stops_where_it_is_and_shows_its_sitting_model) {
    MakePlayer({0, 0, 50});
    Bird* crow = MakeBird({0, 0, 0});
    crow->sit_duration = 0.f;
    // The body must outlast the 2 s run after the kill, because the crow and its models are still
    // read then.
    crow->GetComponent<Destructible>()->destroy_delay = 10.f;
    Seconds(1.f);
    ASSERT_EQ(crow->state, BirdState::Fly);
    const Vec3 at = Pos(crow);
    ASSERT_GT(at.y, 5.f);
    crow->GetComponent<Destructible>()->TakeDamage(100);
    EXPECT_EQ(crow->state, BirdState::Dead);
    EXPECT_TRUE(Shown(crow->sit_model));
    EXPECT_FALSE(Shown(crow->fly_model));
    Seconds(2.f);
    EXPECT_LT(Math::Distance(Pos(crow), at), 1e-3f);
    Animator* sit = crow->sit_model->GetComponent<Animator>();
    ASSERT_NE(sit, nullptr);
    EXPECT_EQ(sit->CurrentStateName(), "Death") << "the sitting model plays its death";
}

TEST_F(Birds, a_crow_culled_in_the_air_lands_rather_than_hang_there) {
    struct Case {
        const char* name;
        float seconds_aloft;  // from take-off to culling
        BirdState culled_in;
    };
    // fly_duration 5, wander_radius 4: on its way up, then on its way down.
    const Case cases[] = {{"going up", 1.f, BirdState::Fly}, {"coming down", 5.6f, BirdState::FlyDown}};
    MakePlayer({0, 0, 50});
    // Crows of earlier rounds stay in the scene, so each gets its own spot, 30 apart: homes at x
    // -10 and 20.
    float x = -40.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 30.f;
        Bird* crow = MakeBird({x, 0, 0});
        crow->sit_duration = 0.f;
        Steps(1);
        ASSERT_EQ(crow->state, BirdState::Fly);
        // Zero was only for a prompt take-off. If it stayed, the landed crow would leave again
        // during the last second of the round.
        crow->sit_duration = 30.f;
        Seconds(c.seconds_aloft);
        ASSERT_EQ(crow->state, c.culled_in);
        ASSERT_GT(Pos(crow).y, 0.5f);
        const Vec3 heading = crow->target_pos;
        // The landing has to happen within this call: no step runs before the checks below.
        crow->GetComponent<Selectable>()->SetActive(false, false);
        EXPECT_EQ(crow->state, BirdState::Sit);
        EXPECT_NEAR(Pos(crow).y, 0.f, 1e-3f) << "on the floor";
        // The target may be 4 off on both axes at once, about 5.66 away, so a limit of 6 covers
        // the corner.
        EXPECT_LE(Math::FlatDistance(Pos(crow), {x, 0, 0}), 4.f * 1.5f) << "around its home";
        // Only on the way down is the target already a point on the ground, so only then must the
        // crow end exactly there.
        if (c.culled_in == BirdState::FlyDown) {
            EXPECT_LT(Math::Distance(Pos(crow), heading), 1e-3f);
        }
        EXPECT_TRUE(Shown(crow->sit_model));
        EXPECT_FALSE(Shown(crow->fly_model));
        // Back in view, it sits there until something makes it fly.
        crow->GetComponent<Selectable>()->SetActive(true, false);
        const Vec3 landed = Pos(crow);
        Seconds(1.f);
        EXPECT_EQ(crow->state, BirdState::Sit);
        EXPECT_LT(Math::Distance(Pos(crow), landed), 1e-3f);
    }
}

TEST_F(Birds, a_paused_crow_does_not_move_or_count) {
    MakePlayer({0, 0, 50});
    Bird* crow = MakeBird({0, 0, 0});
    crow->sit_duration = 0.f;
    // Two steps put it in flight, where position and timer would both change if the pause did not
    // hold.
    Steps(2);
    Game().Pause();
    const Vec3 at = Pos(crow);
    const float timer = crow->state_timer;
    Seconds(1.f);
    EXPECT_EQ(Pos(crow), at);
    EXPECT_FLOAT_EQ(crow->state_timer, timer);
}

}  // namespace
}  // namespace Tarnwick
