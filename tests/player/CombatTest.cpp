/*
 * Checks what a hit costs the character, which values an attack uses, and when its strikes land.
 * DoAttack spreads an attack over time as wind-up, strikes and wind-out, so the tests advance the
 * clock to moments around each strike and read health, durability or ammunition there. The melee
 * tests that call DoAttack directly set auto_move_attack first, because a strike needs its target
 * to be the current one still. The table tests replace the shared player data for each row to
 * start from a known state.
 */
#include <gtest/gtest.h>

#include "actions/ActionSleep.h"
#include "player/CharacterPack.h"
#include "world/Projectile.h"

namespace Tarnwick {
namespace {

using Combat = CharacterPackTest;

TEST_F(Combat, armour_and_invulnerability_shape_every_hit) {
    struct Case {
        const char* name;
        int damage, base_armor;
        bool vest;  // armour 2 with a 0.5 armour bonus: 2 + round(0.5 x (base + 2))
        float invulnerable;
        float loss;
    };
    // Armour is taken off first and invulnerability works on the rest: 10 against armour 4 leaves
    // 6, half of which is removed, so 3 is lost. The other order would give 10 to 5, less 4, a
    // loss of 1. Without armour, 3 at half invulnerable loses round(1.5) = 2 and costs 1.
    const Case cases[] = {
        {"no armour", 10, 0, false, 0.f, 10.f},
        {"armour takes its share", 10, 4, false, 0.f, 6.f},
        {"armour as high as the damage still costs 1", 10, 10, false, 0.f, 1.f},
        {"armour above the damage still costs 1", 3, 20, false, 0.f, 1.f},
        {"an armour bonus scales all armour", 10, 0, true, 0.f, 7.f},
        {"half invulnerable halves, rounding halves to even", 10, 4, false, 0.5f, 3.f},
        {"1.5 rounds to 2, leaving 1", 3, 0, false, 0.5f, 1.f},
        {"0.5 rounds to 0: the hit costs 1", 1, 0, false, 0.5f, 1.f},
        {"2 halves to 1", 2, 0, false, 0.5f, 1.f},
        {"above 0.5 ignores everything", 50, 0, false, 0.6f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New data drops the vest and the timed bonus of the row before. Health is set after it,
        // since the loss is measured from 100.
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        Data().FixData();
        Data().SetAttributeValue(AttributeType::Health, 100);
        pc->base_armor = c.base_armor;
        // With a base of 0 the vest gives 2 + round(0.5 x 2) = 3 armour, so the hit of 10 costs 7.
        if (c.vest) Equip("vest");
        if (c.invulnerable > 0.f) Data().AddTimedBonus(BonusType::Invulnerable, c.invulnerable, 5);
        pc->TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(100.f - Attr(AttributeType::Health), c.loss);
    }
}

TEST_F(Combat, a_hit_wears_worn_armour_not_weapons_and_wakes_a_sleeper) {
    Equip("axe");
    Equip("helmet");
    Data().SetAttributeValue(AttributeType::Health, 100);
    // The bed is a local passed by address, so it has to outlive the sleep; the hit below ends the
    // sleep before the test returns.
    ActionSleep bed;
    pc->Sleep(&bed);
    ASSERT_TRUE(pc->IsSleeping());
    // Sleeping speeds the game up eight times, and waking must set it back to 1 or the world would
    // go on racing.
    EXPECT_FLOAT_EQ(Game().speed_multiplier, 8.f);
    pc->TakeDamage(10);
    EXPECT_FALSE(pc->IsSleeping());
    EXPECT_FLOAT_EQ(Game().speed_multiplier, 1.f);
    // Slot 0 holds the axe, which keeps its durability, and slot 1 the helmet, which is worn by
    // the hit. Health at 93 means that 7 of the 10 damage came through.
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 10.f);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(1)->durability, 4.f);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Health), 93.f);
}

TEST_F(Combat, weapon_values_fall_back_to_the_hand_without_a_usable_weapon) {
    Destructible* tree = Target({1, 0, 0});
    // The last argument lets ranged weapons hurt this target; without it a target is melee only,
    // like the tree.
    Destructible* ranged_ok = Target({-1, 0, 0}, 100, false);
    struct Case {
        const char* name;
        const char* weapon;
        int arrows;
        Destructible* target;
        int damage, strikes;
        float range, interval;
    };
    // When the weapon cannot be used, all four values fall back together, so a bow without arrows
    // does not combine its range of 12 with the hand's damage of 5.
    const Case cases[] = {
        {"bare hands", nullptr, 0, tree, 5, 1, 1.2f, 0.01f},
        {"melee weapon", "club", 0, tree, 10, 2, 1.5f, 0.3f},
        {"bow without arrows", "bow", 0, ranged_ok, 5, 1, 1.2f, 0.01f},
        {"bow with arrows", "bow", 2, ranged_ok, 6, 3, 12.f, 0.1f},
        {"bow against a melee-only target", "bow", 2, tree, 5, 1, 1.2f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        Data().FixData();
        if (c.weapon) Equip(c.weapon);
        if (c.arrows) Data().AddItem("arrow", c.arrows, 0);
        EXPECT_EQ(pc->GetAttackDamage(c.target), c.damage);
        EXPECT_EQ(pc->GetAttackStrikes(c.target), c.strikes);
        EXPECT_FLOAT_EQ(pc->GetAttackRange(c.target), c.range);
        EXPECT_FLOAT_EQ(pc->GetAttackStikesInterval(c.target), c.interval);
    }
    // The attack bonus adds its rounded share of the damage.
    Data().AddTimedBonus(BonusType::AttackBoost, 0.25f, 5);
    // The data is still that of the last row, a bow with arrows, but the tree is melee only, so
    // the bonus works on the hand's 5.
    EXPECT_EQ(pc->GetAttackDamage(tree), 5 + 1);  // 1.25 rounds to 1
}

TEST_F(Combat, an_attack_winds_up_strikes_at_its_interval_wears_once_and_winds_out) {
    Equip("club");
    Destructible* tree = Target({1.f, 0, 0});
    // Set by hand because DoAttack is called directly; without it the strikes would find that the
    // tree is not the current target.
    pc->auto_move_attack = tree;
    int hits = 0, attacks = 0;
    pc->onAttackHit.Add([&](Destructible*) { ++hits; });
    pc->onAttack.Add([&](Destructible*, bool ranged) {
        ++attacks;
        EXPECT_FALSE(ranged);
    });
    // Taken before DoAttack, so that every RunTo time below counts from the start of the wind-up.
    const double t0 = Now();
    pc->DoAttack(tree);
    EXPECT_TRUE(pc->is_action);
    // onAttack fires as the wind-up begins, whereas onAttackHit waits for each strike that lands.
    EXPECT_EQ(attacks, 1);
    // Wind-up 0.7, strikes at 0.7 and 1.0, wear after the last interval at 1.3, wind-out to 2.0;
    // each check is the frame before or the frame at such a time.
    RunTo(t0, 0.68);
    EXPECT_EQ(tree->hp, 100);
    RunTo(t0, 0.70);
    EXPECT_EQ(tree->hp, 90);
    RunTo(t0, 0.98);
    EXPECT_EQ(tree->hp, 90);
    RunTo(t0, 1.0);
    EXPECT_EQ(tree->hp, 80);
    EXPECT_EQ(hits, 2);
    RunTo(t0, 1.28);
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 10.f);
    RunTo(t0, 1.3);
    // One point for the whole attack, although it struck twice.
    EXPECT_FLOAT_EQ(Data().GetEquippedItemSlot(0)->durability, 9.f);
    RunTo(t0, 1.98);
    EXPECT_TRUE(pc->is_action);
    RunTo(t0, 2.0);
    EXPECT_FALSE(pc->is_action);
}

TEST_F(Combat, strikes_land_only_on_the_target_the_attack_began_on_while_it_is_the_target) {
    Equip("club");
    Destructible* first = Target({1.f, 0, 0});
    // At 1 unit this target is inside the club's range of 1.5, so distance is not what spares it
    // later.
    Destructible* second = Target({0, 0, 1.f});
    pc->auto_move_attack = first;
    const double t0 = Now();
    pc->DoAttack(first);
    RunTo(t0, 0.71);
    EXPECT_EQ(first->hp, 90);
    pc->auto_move_attack = second;  // another order: the second strike must hit nobody
    // The second strike was due at 1.0, so by 1.1 it has passed without harming either target.
    RunTo(t0, 1.1);
    EXPECT_EQ(first->hp, 90);
    EXPECT_EQ(second->hp, 100);
}

TEST_F(Combat, a_target_that_dies_mid_attack_takes_no_more_strikes) {
    Equip("club");
    // The club deals 10, so the first strike kills. The 2.5 s below outlast the whole 2.0 s
    // attack, including the time of the second strike.
    Destructible* weak = Target({1.f, 0, 0}, 8);
    int hits = 0;
    pc->onAttackHit.Add([&](Destructible*) { ++hits; });
    pc->auto_move_attack = weak;
    pc->DoAttack(weak);
    Seconds(2.5f);
    EXPECT_EQ(hits, 1);
}

TEST_F(Combat, a_strike_out_of_reach_misses_silently) {
    // Six units is far beyond the bare hand's range of 1.2, yet DoAttack accepts the target; the
    // blow then does no damage.
    Destructible* far = Target({6.f, 0, 0});
    pc->auto_move_attack = far;
    pc->DoAttack(far);
    Seconds(1.f);
    EXPECT_EQ(far->hp, 100);
}

TEST_F(Combat, each_ranged_strike_uses_one_arrow_and_launches_it_at_the_target) {
    Equip("bow");
    Data().AddItem("arrow", 2, 0);
    Destructible* target = Target({0, 0, -6.f}, 100, false);
    pc->DoAttack(target);
    // The bow's strikes are 0.1 s apart, so this stops after the first one and before the second.
    Seconds(0.75f);
    EXPECT_EQ(Data().CountItemType("arrow"), 1);
    Seconds(0.3f);  // strikes two and three: the third finds no arrow
    EXPECT_EQ(Data().CountItemType("arrow"), 0);
    int flying = 0;
    for (auto& o : S().Objects())
        if (o->GetComponent<Projectile>()) ++flying;
    // An upper bound, because an arrow may already have reached the target by now.
    EXPECT_LE(flying, 2);
    Seconds(1.f);
    EXPECT_EQ(target->hp, 100 - 2 * 6) << "each arrow hits once, with the bow's damage";
}

TEST_F(Combat, ammunition_without_a_flying_model_is_not_used_up) {
    Equip("bow");
    Data().AddItem("blunt", 3, 0);
    Destructible* target = Target({0, 0, -6.f}, 100, false);
    pc->DoAttack(target);
    // The bow in the test above had spent both its arrows by 1.05 s, so the strikes are over here
    // and the count of 3 is final.
    Seconds(1.5f);
    EXPECT_EQ(Data().CountItemType("blunt"), 3);
    EXPECT_EQ(target->hp, 100);
}

TEST_F(Combat, a_projectile_flies_through_melee_only_targets_and_hits_the_next_one_once) {
    SceneObject* shot = world->GetEngine().Content().Get<Template>("Templates/Arrow")->Instantiate(
        S(), {0, 1, 0}, Math::kIdentity);
    auto* proj = shot->GetComponent<Projectile>();
    proj->dir = {1, 0, 0};
    proj->damage = 7;
    Destructible* tree = Target({3.f, 0, 0});
    Destructible* deer = Target({6.f, 0, 0}, 20, false);
    // Half a unit behind the deer, so a projectile that went on after its first hit would take
    // health here too.
    Destructible* behind = Target({6.5f, 0, 0}, 20, false);
    Seconds(1.f);
    EXPECT_EQ(tree->hp, 100);
    EXPECT_EQ(deer->hp, 13);
    EXPECT_EQ(behind->hp, 20);
}

TEST_F(Combat, attack_waits_for_the_timer_and_only_in_reach_and_forgets_a_target_it_cannot_attack) {
    Destructible* tree = Target({1.f, 0, 0});
    tree->required_item = world->GetEngine().Content().Get<GroupData>("Groups/tool");
    pc->Attack(tree);
    EXPECT_EQ(pc->auto_move_attack.Get(), nullptr) << "without the tool the attack is refused";
    Equip("axe");
    pc->Attack(tree);
    EXPECT_EQ(pc->auto_move_attack.Get(), tree);
    Seconds(2.f);
    EXPECT_LT(tree->hp, 100);
    // The requirement is checked again while the order runs, not just when it is given, so one
    // step without the axe drops the target.
    Data().UnequipItem(0);
    Steps(1);
    EXPECT_EQ(pc->auto_move_attack.Get(), nullptr);
}

TEST_F(Combat, health_below_a_hundredth_kills_once_and_a_dead_character_takes_no_damage) {
    int deaths = 0;
    pc->onDeath.Add([&] { ++deaths; });
    // A hit costs at least 1, which takes 0.5 below the limit of a hundredth.
    Data().SetAttributeValue(AttributeType::Health, 0.5f);
    pc->TakeDamage(1);
    Steps(1);
    EXPECT_TRUE(pc->IsDead());
    EXPECT_EQ(deaths, 1);
    pc->Kill();
    EXPECT_EQ(deaths, 1);
    // Raising health does not revive the character; if it did, the hit of 10 would show as a drop
    // to 40.
    Data().SetAttributeValue(AttributeType::Health, 50);
    pc->TakeDamage(10);
    EXPECT_FLOAT_EQ(Attr(AttributeType::Health), 50.f);
}

}  // namespace
}  // namespace Tarnwick
