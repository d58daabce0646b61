/*
 * Checks animal behaviour in a running scene: noticing, hesitating, chasing, fleeing, biting,
 * wandering, lures, death, falling, pathfinding and animation. A typical test places the player,
 * makes an animal, overrides its fields, then advances time with Steps or Seconds and reads the
 * state, position or counted events. Some tests skip the earlier stages by calling the animal
 * directly, for example TakeDamage, AttackTarget or FindWanderTarget. Table-driven tests share one
 * scene across their cases, so they spread the cases along x to keep them from affecting one
 * another. Expected times and distances follow from field values, so changing a default or an
 * override can move them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "creatures/CreaturePack.h"
#include "engine/nav/NavMesh.h"
#include "world/Projectile.h"

namespace Tarnwick {
namespace {

using Animals = CreatureTest;

// Each case gets a fresh animal and puts the player at a given bearing and distance before the
// first step. Two steps are enough for the animal to look and switch to Alerted, or to stay as it
// was.
TEST_F(Animals, a_wandering_animal_notices_the_player_by_view_cone_range_and_behaviour) {
    struct Case {
        const char* name;
        AnimalBehavior behavior;
        float angle_deg;  // of the player from the animal's forward (-Z), turning right
        float dist;
        bool noticed;
    };
    // detect_range 5, detect_angle 90, detect_360_range 1.
    const Case cases[] = {
        {"ahead within range", AnimalBehavior::Aggressive, 0.f, 3.f, true},
        {"inside the cone", AnimalBehavior::Aggressive, 30.f, 3.f, true},
        {"outside the cone", AnimalBehavior::Aggressive, 60.f, 3.f, false},
        {"behind", AnimalBehavior::Aggressive, 180.f, 3.f, false},
        {"behind but within the all-round range", AnimalBehavior::Aggressive, 180.f, 0.8f, true},
        {"ahead beyond range", AnimalBehavior::Aggressive, 0.f, 5.5f, false},
        {"a timid animal notices too", AnimalBehavior::Escape, 0.f, 3.f, true},
        {"a passive one does not look", AnimalBehavior::PassiveEscape, 0.f, 3.f, false},
        {"nor does a defensive one", AnimalBehavior::PassiveDefense, 0.f, 0.5f, false},
        {"nor one without behaviour", AnimalBehavior::None, 0.f, 0.5f, false},
    };
    MakePlayer({0, 0, 0});
    // Adding 18 before use puts the ten cases at x = -77 up to 85. That spacing is far more than
    // the detect range of 5 used here.
    float x = -95.f;  // each case on its own stretch of the floor
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 18.f;
        const Vec3 home(x, 0, 0);
        Animal* a = MakeAnimal("Boar", home);
        ASSERT_NE(a, nullptr);
        a->behavior = c.behavior;
        a->detect_range = 5.f;
        // The angle is the full width of the cone, 45 degrees to either side of forward. So the
        // player at 30 degrees is seen and the one at 60 is not, at the same distance of 3.
        a->detect_angle = 90.f;
        a->detect_360_range = 1.f;
        const float r = c.angle_deg * Math::kDeg2Rad;
        // Forward is -Z, hence the minus on the cosine. At 30 degrees and distance 3 the offset is
        // about (1.5, 0, -2.6); at 180 degrees it is straight behind on +Z.
        player->Teleport(home + Vec3(std::sin(r), 0, -std::cos(r)) * c.dist);
        Steps(2);
        // Comparing the test for Alerted with the flag checks both directions: a case that should
        // go unnoticed fails if the animal becomes alert.
        EXPECT_EQ(a->state == AnimalState::Alerted, c.noticed) << EnumName(a->state);
        if (c.noticed) {
            EXPECT_EQ(a->target.Get(), player);
            EXPECT_LT(Math::FlatDistance(a->move_target, Pos(a)), 0.2f) << "it stops to look";
        }
        // The animal goes at once, so it can't react while the next case moves the player.
        GetScene().DestroyNow(&a->GetSceneObject());
    }
}

// First come the reactions to damage for each behaviour, with the player too far away to be
// noticed, then the path from noticing to reacting. A hurt animal changes state inside TakeDamage,
// with no hesitation, so the state is read without a step in between.
TEST_F(Animals, an_alerted_animal_reacts_after_its_hesitation_and_a_hurt_one_by_its_behaviour) {
    struct Case {
        AnimalBehavior behavior;
        AnimalState when_hurt;
    };
    const Case cases[] = {
        {AnimalBehavior::None, AnimalState::Wander},
        {AnimalBehavior::Escape, AnimalState::Escape},
        {AnimalBehavior::PassiveEscape, AnimalState::Escape},
        {AnimalBehavior::PassiveDefense, AnimalState::Follow},
        {AnimalBehavior::Aggressive, AnimalState::Follow},
    };
    MakePlayer({0, 0, 0});
    float x = -90.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.behavior));
        x += 30.f;
        player->Teleport({x, 0, 3});
        Animal* a = MakeAnimal("Boar", {x, 0, 0});
        a->behavior = c.behavior;
        // The player stands 3 away, beyond this range of 2, so any change of state after the hit
        // comes from the damage.
        a->detect_range = 2.f;  // the player stands out of sight
        Steps(5);
        ASSERT_EQ(a->state, AnimalState::Wander);
        a->destruct->TakeDamage(1);
        EXPECT_EQ(a->state, c.when_hurt);
        // At distance 3 a range of 2 would end the chase or flight by itself. With 10 the player
        // stays within range, and only the second hit could change the state.
        a->detect_range = 10.f;  // nobody gives up during the second hit
        if (c.when_hurt != AnimalState::Wander) {
            Steps(10);
            // Ten steps let the timer run before it is recorded. If the second hit started the
            // state over, the timer would no longer match, even though the state looked the same.
            const float timer = a->state_timer;
            a->destruct->TakeDamage(1);
            EXPECT_EQ(a->state, c.when_hurt) << "a second hit does not disturb a chase or a flight";
            EXPECT_FLOAT_EQ(a->state_timer, timer);
        }
        GetScene().DestroyNow(&a->GetSceneObject());
    }

    // Noticed: alerted for alerted_duration, then the reaction by behaviour.
    player->Teleport({80, 0, -2});
    Animal* boar = MakeAnimal("Boar", {80, 0, 0});
    // With a full circle of view, facing plays no part, and only the distance of 2 decides whether
    // the player is noticed.
    boar->detect_angle = 360.f;
    Steps(2);
    ASSERT_EQ(boar->state, AnimalState::Alerted);
    // The two waits bracket the hesitation: after 0.4 s the boar is still alert, and after 0.6 s
    // in total it has begun the chase.
    Seconds(0.4f);
    EXPECT_EQ(boar->state, AnimalState::Alerted);
    Seconds(0.2f);
    EXPECT_EQ(boar->state, AnimalState::Follow);
}

TEST_F(Animals, an_animal_without_behaviour_stands_where_it_was_placed_even_when_hurt) {
    MakePlayer({0, 0, 1});
    Animal* a = MakeAnimal("Boar", {0, 0, 0});
    a->behavior = AnimalBehavior::None;
    a->wander_range = 5.f;
    // Over the 3 s below, an interval this short would leave time for about 30 new wander targets,
    // so standing still must come from the behaviour and not from a lack of time.
    a->wander_interval = 0.1f;
    a->destruct->TakeDamage(1);
    Seconds(3.f);
    EXPECT_EQ(a->state, AnimalState::Wander);
    EXPECT_LT(Math::FlatDistance(Pos(a), {0, 0, 0}), 0.05f);
}

// The player is at the origin and the rabbit at z = 2, so straight away means along +Z with x
// staying near 0. The flight ends once the distance exceeds the rabbit's own detect_range.
TEST_F(Animals, a_rabbit_flees_until_far_enough_then_wanders_again) {
    MakePlayer({0, 0, 0});
    Animal* rabbit = MakeAnimal("Rabbit", {0, 0, 2});
    Steps(2);
    ASSERT_EQ(rabbit->state, AnimalState::Alerted);
    Seconds(0.6f);
    ASSERT_EQ(rabbit->state, AnimalState::Escape);
    Seconds(0.5f);
    EXPECT_TRUE(rabbit->IsRunning());
    EXPECT_GT(Pos(rabbit).z, 2.5f) << "it runs straight away from the player";
    EXPECT_NEAR(Pos(rabbit).x, 0.f, 0.05f);
    float speed = 0.f;
    // The loop ends with the flight, and the limit of 200 steps keeps a rabbit that never calms
    // down from hanging the test. The top speed is recorded because single steps may be slower
    // while it speeds up.
    for (int i = 0; i < 200 && rabbit->state == AnimalState::Escape; ++i) {
        Steps(1);
        speed = std::max(speed, glm::length(Math::Flat(rabbit->rigid->Velocity())));
    }
    EXPECT_NEAR(speed, rabbit->run_speed, 0.2f);
    EXPECT_EQ(rabbit->state, AnimalState::Wander);
    EXPECT_GT(Math::FlatDistance(Pos(rabbit), Pos(player)), rabbit->detect_range);
}

TEST_F(Animals, a_boar_bites_first_after_its_cooldown_then_every_duration_plus_cooldown) {
    MakePlayer({0, 0, 0});
    std::vector<double> hits;
    player->onDamaged.Add([&] { hits.push_back(GetEngine().Now()); });
    Animal* boar = MakeAnimal("Boar", {0, 0, 1.2f});
    int attacks = 0;
    boar->onAttack.Add([&] { ++attacks; });
    Steps(2);
    ASSERT_EQ(boar->state, AnimalState::Alerted);
    const double alerted_at = GetEngine().Now();
    // Just past the hesitation of 0.5 s, so reacted_at lies close to the real start of the chase.
    // The hit times below are measured from it with a tolerance of 0.05 s.
    Seconds(0.52f);
    ASSERT_EQ(boar->state, AnimalState::Follow);
    const double reacted_at = GetEngine().Now();
    // Long enough for three hits, due about 3.5, 7.5 and 11.5 s after the reaction.
    Seconds(12.5f);
    ASSERT_GE(hits.size(), 3u);
    EXPECT_GE(reacted_at - alerted_at, 0.5 - 0.02);
    // Follow starts at 0: the bite begins after the cooldown (3 s), hits after the wind-up (0.5 s);
    // the next bite begins attack_duration + cooldown (4 s) after the previous one began.
    EXPECT_NEAR(hits[0] - reacted_at, 3.5, 0.05);
    EXPECT_NEAR(hits[1] - hits[0], 4.0, 0.05);
    EXPECT_NEAR(hits[2] - hits[1], 4.0, 0.05);
    // Bites begin at about 3, 7 and 11 s, and the next would begin at 15 s, after the wait has
    // ended. No bite is left in its wind-up, so bites begun and hits landed must be equal.
    EXPECT_EQ(attacks, static_cast<int>(hits.size()));
    EXPECT_LT(Math::FlatDistance(Pos(boar), Pos(player)), boar->attack_range);
}

// The player leaves at the moment the bite begins, so it is out of reach when the wind-up ends.
TEST_F(Animals, a_bite_whose_target_stepped_away_during_the_windup_misses_and_is_resolved) {
    MakePlayer({0, 0, 0});
    int hits = 0;
    player->onDamaged.Add([&] { ++hits; });
    Animal* boar = MakeAnimal("Boar", {0, 0, 1.2f});
    boar->onAttack.Add([&] { player->Teleport(Pos(player) + Vec3(0, 0, -3)); });
    // Roughly 0.5 s of hesitation and 3 s of cooldown put the start of the bite near 3.5 s. At 4 s
    // it is still in its wind-up, and the next 0.6 s carry it past the hit.
    Seconds(4.f);
    ASSERT_EQ(boar->state, AnimalState::Attack);
    Seconds(0.6f);
    // The flag means that the bite has been resolved, not that it did damage: it is set here
    // although the player was never hurt.
    EXPECT_TRUE(boar->attack_hit);
    EXPECT_EQ(hits, 0);
}

// The chase is started by a direct call, so the player need not be seen first, and a single step
// decides whether it goes on. Distances of 7 lie just beyond the range of 6, while 1 and 2 are
// well within it.
TEST_F(Animals, a_chase_gives_up_when_the_player_or_home_is_too_far_unless_ordered) {
    struct Case {
        const char* name;
        float player_dist;  // from the animal
        float home_dist;    // of the animal from its start point
        bool forced;
        float detect_duration;
        bool gives_up;
    };
    // detect_range 6
    const Case cases[] = {
        {"both near", 2.f, 2.f, false, 0.f, false},
        {"player escaped", 7.f, 0.f, false, 0.f, true},
        {"lured away from home with the player beside it", 1.f, 7.f, false, 0.f, true},
        {"ordered chases never give up", 7.f, 7.f, true, 0.f, false},
        {"not before detect_duration", 7.f, 0.f, false, 5.f, false},
    };
    MakePlayer({0, 0, 0});
    float x = -90.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 30.f;
        Animal* a = MakeAnimal("Boar", {x, 0, 0});
        // A cooldown this long keeps a bite from starting, so the state can't leave Follow for
        // Attack.
        a->attack_cooldown = 100.f;
        a->detect_duration = c.detect_duration;
        // Moving the recorded start point puts the animal far from home without having to walk it
        // there.
        a->start_pos = Vec3(x, 0, 0) + Vec3(0, 0, c.home_dist);
        player->Teleport({x + c.player_dist, 0, 0});
        if (c.forced) {
            a->AttackTarget(player);
        } else {
            a->ReactToThreat();
        }
        ASSERT_EQ(a->state, AnimalState::Follow);
        Steps(1);
        EXPECT_EQ(a->state == AnimalState::Wander, c.gives_up) << EnumName(a->state);
        GetScene().DestroyNow(&a->GetSceneObject());
    }
}

TEST_F(Animals, wandering_stays_within_the_range_of_the_start_point) {
    MakePlayer({0, 0, 12});
    Animal* a = MakeWanderer({0, 0, 0}, 3.f, 0.8f);
    float farthest = 0.f;
    // The target is checked after every step with almost no slack. The body gets a wider limit of
    // 3.3, since it may run a little past its target. The lower limit of 1 makes sure that an
    // animal which never moves does not pass.
    for (int i = 0; i < 1500; ++i) {
        Steps(1);
        farthest = std::max(farthest, Math::FlatDistance(Pos(a), a->start_pos));
        EXPECT_LE(Math::FlatDistance(a->wander_target, a->start_pos), 3.f + 1e-4f);
    }
    EXPECT_GT(farthest, 1.f) << "it does wander";
    EXPECT_LT(farthest, 3.3f);
}

TEST_F(Animals, a_wandering_animal_far_from_the_player_rests_and_comes_back_to_life_nearby) {
    MakePlayer({0, 0, 0});
    Animal* a = MakeWanderer({30, 0, 0}, 5.f, 0.2f);
    Steps(2);
    EXPECT_FALSE(a->IsActive()) << "farther than max(2 x detect_range, 20)";
    const Vec3 rest = Pos(a);
    Seconds(2.f);
    EXPECT_LT(Math::FlatDistance(Pos(a), rest), 0.01f);
    // The distance drops from 30 to 15, which is below the lower bound of 20, so the animal is
    // active again whatever its detect_range.
    player->Teleport({15, 0, 0});
    Seconds(2.f);
    EXPECT_TRUE(a->IsActive());
    EXPECT_GT(Math::FlatDistance(Pos(a), rest), 0.1f);
}

// FindWanderTarget is called directly, without steps, so each row of a table stands for exactly
// one call.
TEST_F(Animals, wander_points_close_in_on_the_lure_and_never_shrink_below_one) {
    struct Step {
        bool at_lure;  // centre: the lure itself, else half way to it
        float radius;
    };
    // The radius halves from 8 to 4, 2 and 1, then stays at 1. The centre moves from half way, x =
    // 3, to the lure itself, x = 6, on the third call. The seventh call starts over at 8 and half
    // way.
    const Step normal[] = {{false, 8.f}, {false, 4.f}, {true, 2.f}, {true, 1.f},
                           {true, 1.f},  {true, 1.f},  {false, 8.f}};
    // With a wander range below 1 the radius is still at least 1 (the lower bound wins).
    const Step tiny[] = {{false, 1.f}, {false, 1.f}, {true, 1.f}, {true, 1.f}};
    SceneObject* lo = GetScene().CreateObject("Bait");
    lo->GetTransform().SetPosition({6, 0, 0});
    lo->AddComponent<Lure>()->range = 10.f;
    Animal* a = MakeAnimal("Rabbit", {0, 0, 0});
    auto check = [&](const Step* steps, size_t n, float wander_range) {
        a->wander_range = wander_range;
        // Interest is set back before each table, otherwise the second one would go on from where
        // the first left off.
        a->lure_interest = 8.f;
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            a->FindWanderTarget();
            const Vec3 centre = steps[i].at_lure ? Vec3(6, 0, 0) : Vec3(3, 0, 0);
            // The point lies on the circle, not merely inside it, so the distance is known exactly
            // whichever direction was picked.
            EXPECT_NEAR(Math::Distance(a->wander_target, centre), steps[i].radius, 1e-4f);
        }
    };
    check(normal, std::size(normal), 10.f);
    check(tiny, std::size(tiny), 0.5f);
}

// From the origin the lures are 8, 5 and 2 away. The one at 2 reaches only 1.5 and so doesn't
// count, which leaves the one at 5 as the nearest that draws.
TEST_F(Animals, the_nearest_lure_in_its_own_range_draws_and_a_nearer_short_one_is_ignored) {
    auto lure = [&](const Vec3& pos, float range) {
        SceneObject* o = GetScene().CreateObject("Lure");
        o->GetTransform().SetPosition(pos);
        Lure* l = o->AddComponent<Lure>();
        l->range = range;
        return l;
    };
    Lure* far_wide = lure({8, 0, 0}, 10.f);
    Lure* near_wide = lure({-5, 0, 0}, 10.f);
    Lure* nearest_short = lure({0, 0, 2}, 1.5f);
    EXPECT_EQ(Lure::GetNearestInRange({0, 0, 0}), near_wide);
    EXPECT_EQ(Lure::GetNearest({0, 0, 0}, 10.f), nearest_short) << "GetNearest ignores the lures' ranges";
    // The closest lure to this point is 22 away and reaches 10, so the result is null.
    EXPECT_EQ(Lure::GetNearestInRange({30, 0, 0}), nullptr);
    // A destroyed lure leaves the shared list at once: the next search falls back to the one at 8,
    // and two remain.
    GetScene().DestroyNow(&near_wide->GetSceneObject());
    EXPECT_EQ(Lure::GetNearestInRange({0, 0, 0}), far_wide);
    EXPECT_EQ(Lure::GetAll().size(), 2u);
}

TEST_F(Animals, a_lured_animal_walks_to_the_bait) {
    MakePlayer({0, 0, 15});
    SceneObject* bait = GetScene().CreateObject("Bait");
    bait->GetTransform().SetPosition({8, 0, 0});
    bait->AddComponent<Lure>()->range = 12.f;
    Animal* a = MakeWanderer({0, 0, 0}, 10.f, 2.f);
    // The smallest distance over the whole walk is kept, since the animal goes on wandering around
    // the bait and may be farther off at the end.
    float nearest = 100.f;
    for (int i = 0; i < 1000; ++i) {
        Steps(1);
        nearest = std::min(nearest, Math::FlatDistance(Pos(a), {8, 0, 0}));
    }
    EXPECT_LT(nearest, 1.5f);
}

TEST_F(Animals, a_killed_animal_drops_its_loot_stops_and_has_no_active_collider) {
    MakePlayer({0, 0, 15});
    Animal* a = MakeAnimal("Rabbit", {0, 0, 0});
    int deaths = 0;
    a->onDeath.Add([&] { ++deaths; });
    // The body has to outlast the checks made 1 s after death, and be gone after the further 5 s.
    a->destruct->destroy_delay = 5.f;
    Steps(5);
    // The rabbit is killed while running, so the check that it stays in place shows that death
    // stops its movement.
    a->MoveToCustomTarget({5, 0, 0}, true);
    Seconds(0.5f);
    ASSERT_TRUE(a->IsMoving());
    a->destruct->TakeDamage(100);
    EXPECT_TRUE(a->IsDead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(ItemsOf("meat"), 1);
    EXPECT_TRUE(a->rigid->IsKinematic());
    for (auto& c : a->colliders) EXPECT_FALSE(c->Enabled());
    const Vec3 at = Pos(a);
    Seconds(1.f);
    EXPECT_LT(Math::Distance(Pos(a), at), 1e-3f);
    // Hitting the dead body must not raise onDeath a second time.
    a->destruct->TakeDamage(100);
    EXPECT_EQ(deaths, 1);
    Seconds(5.f);
    EXPECT_EQ(GetScene().FindObject("Rabbit"), nullptr);
}

// Each case stops a running animal in a different way, checks that it neither drifts nor keeps any
// speed, then undoes the stop and orders it on.
TEST_F(Animals, an_animal_that_is_not_steered_stands_still_while_physics_runs_on) {
    struct Case {
        const char* name;
        std::function<void(Animal&)> stop, resume;
    };
    const Case cases[] = {
        {"paused", [this](Animal&) { Game().Pause(); }, [this](Animal&) { Game().Unpause(); }},
        {"its mind switched off", [](Animal& a) { a.DisableAI(); }, [](Animal& a) { a.EnableAI(); }},
        {"at rest, the player gone far off",
         [this](Animal& a) {
             player->Teleport(Pos(&a) + Vec3(0, 0, 60));  // out of its activity range
             // The order to run is ended too, because this case is about an animal at rest and not
             // one still carrying out an order.
             a.StopCustomMove();
         },
         [this](Animal& a) { player->Teleport(Pos(&a) + Vec3(0, 0, 15)); }},
    };
    MakePlayer({0, 0, 15});
    float x = -60.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 30.f;
        player->Teleport({x, 0, 15});
        Animal* a = MakeAnimal("Rabbit", {x, 0, 0});
        // This behaviour does not look for the player, so nothing but the order and the stop under
        // test changes the movement.
        a->behavior = AnimalBehavior::PassiveEscape;
        a->MoveToCustomTarget({x + 20, 0, 0}, true);
        Seconds(1.f);
        ASSERT_GT(glm::length(a->rigid->Velocity()), 3.f);
        c.stop(*a);
        // One step lets the stop take effect before the resting position is recorded.
        Steps(1);
        const Vec3 at = Pos(a);
        Seconds(1.f);
        EXPECT_LT(Math::FlatDistance(Pos(a), at), 0.01f);
        EXPECT_LT(glm::length(Math::Flat(a->rigid->Velocity())), 1e-3f);
        EXPECT_FALSE(a->IsMoving()) << "and its animator shows it";
        c.resume(*a);
        // The order is given again in every case, since the rest case has cancelled the first one.
        a->MoveToCustomTarget({x + 20, 0, 0}, true);
        Seconds(0.5f);
        EXPECT_GT(Math::FlatDistance(Pos(a), at), 0.5f) << "it moves again";
        GetScene().DestroyNow(&a->GetSceneObject());
    }
}

// No player is made here. Null targets, a direct DetectThreat and damage must all leave the boar
// wandering, and the crow must stay sitting.
TEST_F(Animals, with_no_player_nothing_is_noticed_and_a_hurt_animal_does_not_react) {
    Animal* boar = MakeAnimal("Boar", {0, 0, 0});
    boar->AttackTarget(nullptr);
    boar->EscapeTarget(nullptr);
    Seconds(1.f);
    EXPECT_EQ(boar->state, AnimalState::Wander);
    boar->DetectThreat();
    boar->destruct->TakeDamage(1);
    Seconds(0.5f);
    EXPECT_EQ(boar->state, AnimalState::Wander);
    EXPECT_EQ(boar->target.Get(), nullptr);
    Bird* crow = MakeBird({3, 0, 0});
    Seconds(1.f);
    EXPECT_EQ(crow->state, BirdState::Sit);
}

TEST_F(Animals, a_projectile_hits_an_animal_with_two_colliders_once) {
    Animal* a = MakeAnimal("TwoPart", {0, 0, -3});
    ASSERT_EQ(a->colliders.size(), 2u);
    int hits = 0;
    a->destruct->onDamaged.Add([&] { ++hits; });
    SceneObject* shot = GetScene().CreateObject("Arrow");
    shot->GetTransform().SetPosition({0, 0.7f, 0});
    auto* s = shot->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    s->SetTrigger(true);
    s->Refresh();
    Projectile* p = shot->AddComponent<Projectile>();
    p->damage = 5;
    p->gravity = 0.f;
    p->dir = Vec3(0, 0, -1);
    p->speed = 60.f;  // one frame carries it into both parts at once
    Seconds(0.5f);
    // Counting a hit for each collider would give 2 hits and leave 90 hp. One hit of 5 leaves 95.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(a->destruct->hp, 95);
}

TEST_F(Animals, a_navmesh_animal_walks_around_a_wall_to_its_ordered_point) {
    SceneObject* wall = GetScene().CreateObject("Wall");
    wall->GetTransform().SetPosition({0, 1, -3});
    auto* box = wall->AddComponent<BoxCollider>();
    // The wall covers x from -3 to 3 and z from -3.25 to -2.75, right across the straight line to
    // the goal at z = -6.
    box->size = {6, 2, 0.5f};
    box->Refresh();
    SceneObject* nav = GetScene().CreateObject("Nav");
    auto* settings = nav->AddComponent<NavMeshSettings>();
    settings->build.agent_radius = 0.4f;
    MakePlayer({0, 0, 10});
    // The wall and the mesh settings are in place before this step, and the path is asked for only
    // after it.
    Steps(1);
    Animal* a = MakeAnimal("Rabbit", {0, 0, 0});
    a->use_navmesh = true;
    a->MoveToCustomTarget({0, 0, -6}, false);
    ASSERT_TRUE(a->follow_path);
    // A straight line needs just its two ends, so a third point means that the path bends.
    ASSERT_GE(a->nav_paths.size(), 3u) << "a path with corners around the wall";
    for (int i = 0; i < 400 && a->state == AnimalState::CustomMove; ++i) {
        Steps(1);
        // Adds the x and z distances from the wall's centre at (0, -3). Walking straight to the
        // goal would bring the sum down to about 0.
        EXPECT_GT(std::abs(Pos(a).x) + std::abs(Pos(a).z + 3.f), 0.2f) << "never through the wall";
    }
    EXPECT_EQ(a->state, AnimalState::Wander) << "arrived";
    EXPECT_LT(Math::FlatDistance(Pos(a), {0, 0, -6}), 0.3f);
}

// The animal is first left to settle on a ledge, then the ledge is removed or shifted. Standing
// still must not keep it hanging in the air.
TEST_F(Animals, a_resting_animal_falls_once_the_ground_under_it_goes_or_moves) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> change;
    };
    const Case cases[] = {
        {"taken away", [this](SceneObject& ledge) { GetScene().DestroyNow(&ledge); }},
        {"moved away", [](SceneObject& ledge) { ledge.GetTransform().Translate({0, 0, 8}); }},
    };
    MakePlayer({0, 0, 10});
    float x = -20.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10.f;
        SceneObject* ledge = GetScene().CreateObject("Ledge");
        ledge->SetLayer(9);
        ledge->GetTransform().SetPosition({x, 1.5f, 0});
        auto* box = ledge->AddComponent<BoxCollider>();
        // Centred at y = 1.5 and 1 high, the ledge has its top at y = 2, where the animal is
        // placed.
        box->size = {2, 1, 2};
        box->Refresh();
        Animal* a = MakeAnimal("Rabbit", {x, 2, 0});
        a->behavior = AnimalBehavior::None;  // it stands where it was placed
        // A long wait, so that the animal is truly at rest when its ground changes.
        Seconds(4.f);
        ASSERT_TRUE(a->is_grounded);
        ASSERT_NEAR(Pos(a).y, 2.f, 0.05f);
        c.change(*ledge);
        Seconds(1.5f);
        EXPECT_LT(Pos(a).y, 0.3f) << "down on the floor";
        EXPECT_TRUE(a->is_grounded);
    }
}

TEST_F(Animals, a_navmesh_animal_at_rest_gets_the_answer_of_the_mesh_as_it_is_now) {
    SceneObject* nav = GetScene().CreateObject("Nav");
    nav->AddComponent<NavMeshSettings>()->build.agent_radius = 0.4f;
    MakePlayer({0, 0, 10});
    Steps(1);
    Animal* a = MakeAnimal("Rabbit", {0, 0, 0});
    a->use_navmesh = true;
    a->behavior = AnimalBehavior::None;
    Steps(5);
    // Standing at its target it asks every step for the way from where it is to where it is.
    ASSERT_TRUE(a->follow_path);
    ASSERT_FALSE(a->nav_paths.empty());
    EXPECT_LT(Math::FlatDistance(a->nav_paths[0], Pos(a)), 0.05f);
    // The ground under it leaves the mesh: the nearest point of the mesh is now off to a side.
    NavMesh& mesh = GetScene().GetSystem<NavMesh>();
    // The obstacle reaches 1.2 to every side of the animal, so the nearest point left on the mesh
    // is more than 1 away.
    ASSERT_NE(mesh.AddBoxObstacle(Bounds{{-1.2f, -1, -1.2f}, {1.2f, 2, 1.2f}}), 0u);
    ASSERT_TRUE(mesh.Update());
    // With the old path cleared, whatever the next step puts there must be a new answer and not
    // the one from before the obstacle.
    a->nav_paths.clear();
    Steps(1);
    ASSERT_FALSE(a->nav_paths.empty());
    EXPECT_GT(Math::FlatDistance(a->nav_paths[0], {0, 0, 0}), 1.f);
}

// Looks for a whole line anywhere in the log, so a line that was logged earlier in the test counts
// as well.
bool Logged(const Animator& a, const std::string& line) {
    const auto& log = a.Log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(Animals, the_animator_walks_runs_flinches_and_dies_with_the_animal_and_the_outline_keeps_its_pose) {
    MakePlayer({0, 0, 15});
    Animal* a = MakeAnimal("Rabbit", {0, 0, 0});
    ASSERT_NE(a, nullptr);
    AnimalAnim* anim = a->GetComponent<AnimalAnim>();
    ASSERT_TRUE(anim && anim->animator && anim->animator_outline);
    Animator& body = *anim->animator.Get();
    Animator& outline = *anim->animator_outline.Get();
    ASSERT_NE(&body, &outline) << "the outline's animator is not taken for the body's";
    Steps(2);
    EXPECT_EQ(body.CurrentStateName(), "Idle");

    struct Case {
        const char* name;
        bool run;
        const char* state;
    };
    const Case moves[] = {{"walking", false, "Walk"}, {"running", true, "Run"}};
    float side = 10.f;
    for (const Case& c : moves) {
        SCOPED_TRACE(c.name);
        a->MoveToCustomTarget({side, 0, 0}, c.run);
        // The second order leads to the opposite side, so the animal has a long way to go in both
        // cases and is still moving when its state is read.
        side = -side;
        Seconds(0.7f);
        EXPECT_EQ(body.CurrentStateName(), c.state);
        EXPECT_EQ(outline.CurrentStateName(), c.state);
        EXPECT_NEAR(outline.NormalizedTime(), body.NormalizedTime(), 1e-4f) << "at the same point of the clip";
    }
    EXPECT_TRUE(Logged(body, "bool Run true"));

    // Paused, the animator stands still: no time passes in its clip.
    Game().Pause();
    Steps(1);
    EXPECT_FALSE(body.Enabled());
    const float held = body.NormalizedTime();
    Steps(10);
    EXPECT_EQ(body.NormalizedTime(), held);
    Game().Unpause();
    Steps(1);
    EXPECT_TRUE(body.Enabled());

    // Culled (its scripts switched off), likewise.
    Selectable* s = a->GetComponent<Selectable>();
    // Switching the scripts off must disable the animator as the pause did, and switching them on
    // again must bring it back.
    s->SetActive(false, false);
    Steps(1);
    EXPECT_FALSE(body.Enabled());
    s->SetActive(true, false);
    Steps(1);
    EXPECT_TRUE(body.Enabled());

    a->destruct->TakeDamage(1);
    Steps(1);
    EXPECT_TRUE(Logged(body, "trigger Damaged"));
    EXPECT_EQ(body.CurrentStateName(), "Hit");
    a->destruct->TakeDamage(100);
    // The wait leaves time for a wrong return to another state to show up.
    Seconds(2.f);
    EXPECT_TRUE(Logged(body, "trigger Death"));
    EXPECT_EQ(body.CurrentStateName(), "Death") << "and it stays down";
}

TEST_F(Animals, a_bite_plays_the_attack_state_when_it_begins) {
    MakePlayer({0, 0, 0});
    Animal* boar = MakeAnimal("Boar", {0, 0, -1.1f});
    ASSERT_NE(boar, nullptr);
    Animator* body = boar->GetComponent<AnimalAnim>()->animator.Get();
    ASSERT_NE(body, nullptr);
    boar->AttackTarget(player);
    // Stops at the step in which the bite begins. The extra step below gives the animator time to
    // receive the trigger and change state.
    for (int i = 0; i < 400 && boar->state != AnimalState::Attack; ++i) Steps(1);
    ASSERT_EQ(boar->state, AnimalState::Attack);
    Steps(1);
    EXPECT_TRUE(Logged(*body, "trigger Attack"));
    EXPECT_EQ(body->CurrentStateName(), "Attack");
}

// Two runs with one seed take the same walk.
using AnimalRuns = CreatureTest;

TEST_F(AnimalRuns, wandering_is_the_same_for_the_same_seed) {
    auto run = [&](uint64_t seed) {
        // Every run gets a newly opened world, so nothing carries over except the seed. The
        // position is returned by value because the animal is gone once the next run closes the
        // world.
        Close();
        Open(seed);
        MakePlayer({0, 0, 15});
        Animal* a = MakeWanderer({0, 0, 0}, 6.f, 1.f);
        Steps(400);
        return Pos(a);
    };
    const Vec3 a = run(7), b = run(7), c = run(8);
    // Exact equality is intended: the same seed and the same number of steps must repeat the walk
    // without the slightest difference. The other seed guards against a walk that ignores the
    // seed.
    EXPECT_EQ(a, b);
    EXPECT_GT(Math::Distance(a, c), 1e-3f);
}

}  // namespace
}  // namespace Tarnwick
