/*
 * Checks two pieces of creature gameplay in a live scene: traps that spring on contact and hurt
 * what touched them, and spawners that keep a list of copies topped up. Both suite names stand for
 * the same fixture, which makes objects from templates and advances the world by steps or seconds.
 * Contacts are mostly handed to the trap by calling NotifyContact; one test lets a walking rabbit
 * touch it. Time decides most results: a trap must be armed for longer than its delay, and
 * spawners only add and drop entries while the game runs.
 */
#include <gtest/gtest.h>

#include <set>

#include "creatures/CreaturePack.h"
#include "state/UniqueID.h"

namespace Tarnwick {
namespace {

using Traps = CreatureTest;
using Spawners = CreatureTest;

// A null reference counts as not shown, so the comparisons below need no null check of their own.
bool Shown(const Ref<SceneObject>& o) {
    return o && o->ActiveSelf();
}

TEST_F(Traps, a_snare_springs_on_the_first_creature_after_its_arming_delay) {
    struct Case {
        const char* name;
        const char* visitor;  // template, or "player", or "post"
        const char* part;     // child whose collider touches, "" for the root
        float armed_for;
        bool springs;
    };
    // Each row gets its own snare, so an earlier row cannot leave a sprung trap or a wounded
    // creature to a later one.
    const Case cases[] = {
        {"an animal", "Rabbit", "", 3.f, true},
        {"an animal through a collider on one of its parts", "TwoPart", "Head", 3.f, true},
        {"a bird", "Crow", "", 3.f, true},
        {"an animal 1 second after arming", "Rabbit", "", 1.f, false},
        {"the player", "player", "", 3.f, false},
        {"any other object", "post", "", 3.f, false},
    };
    // Far from the row of snares, so the player touches one only when its collider is handed over
    // below.
    MakePlayer({0, 0, 100});
    // The first pass adds 20 before use, so the six snares stand at x = -60, -40, -20, 0, 20 and
    // 40.
    float x = -80.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20.f;
        Trap* trap = Make("Snare", {x, 0, 0})->GetComponent<Trap>();
        Collider* other = nullptr;
        Destructible* victim = nullptr;
        if (std::string(c.visitor) == "player") {
            other = player->collide.Get();
        } else if (std::string(c.visitor) == "post") {
            other = AddBox(GetScene(), "Post", {x, 0, 30}, {0.2f, 1, 0.2f});
        } else {
            // Placed 30 units from the snare: the contact comes from the NotifyContact call, not
            // from physics.
            SceneObject* o = Make(c.visitor, {x, 0, 30});
            victim = o->GetComponent<Destructible>();
            // The Destructible is taken from the root even when the collider is on a child. The
            // TwoPart row thus shows that the trap finds the hit points from a touched part.
            SceneObject* part = *c.part ? o->Find(c.part) : o;
            other = part->GetComponent<Collider>();
        }
        ASSERT_NE(other, nullptr);
        Steps(1);
        // Written after the step, so the step cannot add to the time under test.
        trap->trigger_timer = c.armed_for;
        const int hp = victim ? victim->hp : 0;
        trap->NotifyContact(*other);
        EXPECT_EQ(trap->triggered, c.springs);
        EXPECT_EQ(Shown(trap->triggered_model), c.springs);
        EXPECT_EQ(Shown(trap->active_model), !c.springs);
        if (victim) {
            // A springing snare takes exactly 50 hit points, and a contact that does not spring it
            // takes none.
            EXPECT_EQ(hp - victim->hp, c.springs ? 50 : 0);
        }
    }
}

TEST_F(Traps, a_sprung_snare_harms_nobody_until_rearmed_and_rearming_restarts_the_delay) {
    MakePlayer({0, 0, 100});
    Trap* trap = Make("Snare", {0, 0, 0})->GetComponent<Trap>();
    Destructible* boar = Make("Boar", {0, 0, 10})->GetComponent<Destructible>();
    Destructible* second = Make("Boar", {0, 0, 20})->GetComponent<Destructible>();
    // Just past the 2 second delay, so the next contact counts.
    Seconds(2.1f);
    trap->NotifyContact(*boar->GetComponent<Collider>());
    ASSERT_TRUE(trap->triggered);
    EXPECT_FALSE(trap->IsActive());
    // The delay is long over here, so only the triggered state keeps the second boar at its 40 hit
    // points.
    trap->NotifyContact(*second->GetComponent<Collider>());
    EXPECT_EQ(second->hp, 40);
    // Rearming clears the triggered state, shows the armed model again and sets the timer back to
    // 0. The contact that follows at once is therefore too early.
    trap->Activate();
    EXPECT_TRUE(trap->IsActive());
    EXPECT_FLOAT_EQ(trap->trigger_timer, 0.f);
    EXPECT_TRUE(Shown(trap->active_model));
    trap->NotifyContact(*second->GetComponent<Collider>());
    EXPECT_EQ(second->hp, 40) << "harmless again for 2 seconds";
    Seconds(2.1f);
    trap->NotifyContact(*second->GetComponent<Collider>());
    // The snare's 50 damage exceeds the boar's 40 hit points, so one catch kills.
    EXPECT_TRUE(second->IsDead());
    EXPECT_TRUE(trap->triggered);
}

TEST_F(Traps, a_rabbit_walking_into_a_snare_is_caught_and_drops_its_loot) {
    MakePlayer({0, 0, 15});
    Trap* trap = Make("Snare", {4, 0, 0})->GetComponent<Trap>();
    // The snare is armed before the rabbit exists; otherwise the rabbit could cross it during the
    // 2 second delay.
    Seconds(2.5f);
    Animal* rabbit = MakeAnimal("Rabbit", {0, 0, 0});
    // The snare at x = 4 lies halfway along the straight path from 0 to 8.
    rabbit->MoveToCustomTarget({8, 0, 0}, false);
    Seconds(4.f);
    EXPECT_TRUE(trap->triggered);
    EXPECT_EQ(ItemsOf("meat"), 1);
    EXPECT_EQ(GetScene().FindObject("Rabbit"), nullptr);
}

TEST_F(Spawners, a_spawner_fills_up_one_per_interval_with_fresh_ids_and_holds_while_full) {
    MakePlayer({0, 0, 100});
    SceneObject* so = GetScene().CreateObject("Warren");
    so->GetTransform().SetPosition({10, 0, 0});
    Spawner* sp = so->AddComponent<Spawner>();
    sp->spawn_prefabs = {Prefab("Rabbit")};
    sp->spawn_max = 3;
    // The inverse of the normal speed in game hours per second. A speed of 0.02, for example,
    // would need a multiplier of 50. The spawn interval of 1 game hour then lasts 1 real second.
    sp->spawn_radius = 2.f;
    // One game hour every real second.
    const float hour = 1.f / Game().GetGameTimeSpeedPerSec();
    sp->spawn_interval = 1.f;
    Game().SetGameSpeedMultiplier(hour);
    std::vector<double> times;
    size_t seen = 0;
    // Single steps let each growth of the list be stamped in the step where it happens. Any later
    // change in size would add a fourth time and fail the count below.
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        if (sp->spawn_list.size() != seen) {
            seen = sp->spawn_list.size();
            times.push_back(GetEngine().Now());
        }
    }
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 1.0, 0.03);
    EXPECT_NEAR(times[2] - times[1], 1.0, 0.03);
    EXPECT_FLOAT_EQ(sp->spawn_timer, 0.f) << "the timer stands still while full";
    std::set<std::string> ids;
    for (auto& o : sp->spawn_list) {
        // The extra 0.001 over the radius of 2 allows for float rounding.
        EXPECT_LE(Math::FlatDistance(o->GetTransform().Position(), {10, 0, 0}), 2.001f);
        ids.insert(o->GetComponent<UniqueID>()->unique_id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids.count("")) << "every copy has an id of its own";

    // A killed one comes back a full interval later, and its death leaves no removed entry.
    const double killed_at = GetEngine().Now();
    sp->spawn_list[0]->GetComponent<Destructible>()->TakeDamage(100);
    ASSERT_NE(PlayerData::Get(), nullptr);
    const auto& removed = PlayerData::Get()->removed_objects;
    EXPECT_TRUE(!removed || removed->Empty());
    Steps(2);  // removal comes at the end of the next frame
    EXPECT_EQ(sp->spawn_list.size(), 2u);
    while (sp->spawn_list.size() != 3u && GetEngine().Now() < killed_at + 3.0) Steps(1);
    // The wait above gives up after 3 seconds, so a spawner that never refills fails here instead
    // of hanging the test.
    EXPECT_NEAR(GetEngine().Now() - killed_at, 1.0, 0.05);

    // One switched off by game code is gone; one switched off by distance culling still counts.
    sp->spawn_list[0]->SetActive(false);
    sp->spawn_list[1]->GetComponent<Selectable>()->SetActive(false, true);
    // Confirms that culling really switched the object off; otherwise its place in the list would
    // prove nothing.
    ASSERT_FALSE(sp->spawn_list[1]->ActiveSelf());
    Seconds(3.f);
    EXPECT_EQ(sp->spawn_list.size(), 3u);
    int active = 0;
    for (auto& o : sp->spawn_list) active += o->ActiveSelf();
    EXPECT_EQ(active, 2) << "the culled one and the replacement of the switched-off one";

    // Paused: nothing is spawned.
    sp->spawn_list.back()->SetActive(false);
    Game().Pause();
    Seconds(3.f);
    EXPECT_EQ(sp->spawn_list.size(), 3u) << "the list is not even swept while paused";
    Game().Unpause();
    Steps(2);  // removal comes at the end of the next frame
    // Two steps are far shorter than the 1 second interval, so no replacement can hide the drop
    // from 3 to 2.
    EXPECT_EQ(sp->spawn_list.size(), 2u);
}

TEST_F(Spawners, a_spawner_without_templates_is_full_and_spawn_picks_each_template) {
    SceneObject* so = GetScene().CreateObject("Spawner");
    Spawner* sp = so->AddComponent<Spawner>();
    // With nothing to spawn the spawner reports itself full, and a direct Spawn returns null.
    EXPECT_TRUE(sp->IsFull());
    EXPECT_EQ(sp->Spawn(), nullptr);
    sp->spawn_prefabs = {Prefab("Rabbit"), Prefab("Boar")};
    // Well above the 40 copies made below, so the limit plays no part.
    sp->spawn_max = 100;
    int rabbits = 0, boars = 0;
    for (int i = 0; i < 40; ++i) {
        SceneObject* o = sp->Spawn();
        ASSERT_NE(o, nullptr);
        rabbits += o->Name() == "Rabbit";
        boars += o->Name() == "Boar";
    }
    EXPECT_EQ(rabbits + boars, 40);
    // With an even pick, five or fewer of one kind in 40 would turn up less than once in a million
    // runs, so the random choice does not make this check flaky.
    EXPECT_GT(rabbits, 5);
    EXPECT_GT(boars, 5);
}

}  // namespace
}  // namespace Tarnwick
