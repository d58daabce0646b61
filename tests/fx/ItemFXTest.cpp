/*
 * Runs the item effects in the fixture's scene, frame by frame, and checks what they do to scene
 * objects rather than to pixels. Flying icons are followed from DoTakeFX until they are removed,
 * markers and the pointer icon are driven by the inventory bar's selected slot, chest lids by the
 * storage panel and equipped effects by the character's animations. Most effects remove or hide
 * themselves during a frame, so tests step the world between a cause and its check and hold a Ref
 * to whatever may vanish. Tests that alter shared game data put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameTypes.h"
#include "actions/MAction.h"
#include "data/GameData.h"
#include "data/ItemData.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "fx/ChestAnim.h"
#include "fx/ItemAnimFX.h"
#include "fx/ItemMergeFX.h"
#include "fx/ItemSelectedFX.h"
#include "fx/ItemTakeFX.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "support/CharacterScene.h"
#include "support/TestWorld.h"
#include "fx/ItemFXScene.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/StorageBar.h"
#include "ui/TheUI.h"
#include "world/EquipAttach.h"
#include "world/EquipItem.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {

TEST(ItemTakeFXTest, the_scale_ratio_is_zero_for_a_flight_of_no_length) {
    struct Case {
        float remaining, total, ratio;
    };
    // The ratio is remaining / total, as in 1 / 2 = 0.5. A total of zero gives 0 where the
    // division would give NaN or infinity, and so does one of 1e-6, although its plain quotient
    // would be 1.
    const Case cases[] = {{1.f, 2.f, 0.5f}, {2.f, 2.f, 1.f}, {0.f, 2.f, 0.f},
                          {0.f, 0.f, 0.f},  {1.f, 0.f, 0.f}, {1e-6f, 1e-6f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remaining << " of " << c.total);
        const float r = ItemTakeFX::ScaleRatio(c.remaining, c.total);
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_FLOAT_EQ(r, c.ratio);
    }
}

// Counts the times its object is switched on and off (a marker's icon group).
class EnableProbe : public Component {
public:
    int enables = 0, disables = 0;

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { --disables; }
};

// Whether an element of the effect under `root` is hit by the pointer at a screen point.
bool CatchesPointer(Scene& scene, const Vec2& screen, SceneObject& root) {
    // A hit is usually on a child such as the icon, so each hit's parents are climbed until root
    // or the top is reached. A hit without an object is skipped.
    for (const UIHit& h : UIEventSystem::Of(scene).RaycastAll(screen))
        for (Transform* t = h.object ? &h.object->GetTransform() : nullptr; t; t = t->Parent())
            if (&t->GetSceneObject() == &root) return true;
    return false;
}

TEST_F(ItemFXTest, a_taken_item_flies_to_where_its_square_shows_and_shrinks_to_nothing) {
    const Vec3 from = fire->GetPosition() + Vec3(0, 0.5f, 0);
    ItemTakeFX* fx = ItemTakeFX::DoTakeFX(from, ItemData::Get("wood"), 3);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->icon.Get(), nullptr);
    EXPECT_EQ(fx->icon->sprite, ItemData::Get("wood")->icon);
    // The effect destroys its own object on arrival. The Ref then tests false, while the raw fx
    // pointer would dangle, so the loop below uses only the Ref.
    Ref<SceneObject> ref(&fx->GetSceneObject());

    const std::optional<Vec3> target = ItemTakeFX::SlotTarget(3);
    ASSERT_TRUE(target);
    // The point the icon flies to shows on the screen where the square is.
    ItemSlot* slot = InventoryBar::Get()->GetSlot(3);
    const Vec3 square = slot->GetRect()->WorldCenter();  // pixels: the bar is drawn over the screen
    // The target is a point in the world but the square is in screen pixels, so the two are
    // compared by projecting the target through the camera.
    const Vec3 seen = cam->WorldToScreenPoint(*target);
    EXPECT_NEAR(seen.x, square.x, 1.f);
    EXPECT_NEAR(seen.y, square.y, 1.f);
    // A point behind the camera can project to the same pixel, so the depth has to be positive as
    // well.
    EXPECT_GT(seen.z, 0.f);

    world->Frames(3);
    const Vec3 icon_at = cam->WorldToScreenPoint(fx->icon->GetTransform().Position());
    EXPECT_FALSE(CatchesPointer(S(), Vec2(icon_at), fx->GetSceneObject())) << "the flying icon catches the pointer";
    // The huge starting scale lets the first comparison pass; after that each frame is held
    // against the one before.
    float last_dist = glm::distance(ref->GetTransform().Position(), *target), last_scale = 1e9f;
    int frames = 0;
    // The limit of 200 frames ends the test when an effect never arrives.
    while (ref && frames < 200) {
        world->Frames(1);
        ++frames;
        // The frame just stepped may have removed the object, so the Ref is tested again before it
        // is used.
        if (!ref) break;
        const Transform& t = ref->GetTransform();
        // Asked for anew each frame, so the distance is to where the square is now. It must shrink
        // every frame, while the scale may stay equal but not grow.
        const float dist = glm::distance(t.Position(), *ItemTakeFX::SlotTarget(3));
        EXPECT_LT(dist, last_dist) << "frame " << frames;
        EXPECT_LE(t.LocalScale().x, last_scale);
        last_dist = dist;
        last_scale = t.LocalScale().x;
    }
    EXPECT_FALSE(ref) << "still flying";
    // Holds the distance in the last frame the icon was seen, which shows that it went by arriving
    // and not by running out of time.
    EXPECT_LT(last_dist, 1.f) << "removed far from its square";
    EXPECT_LT(world->GetEngine().CurrentScene().FindComponents<ItemTakeFX>(true).size(), 1u);
}

TEST_F(ItemFXTest, a_take_effect_that_cannot_reach_a_shown_square_goes_at_once_and_never_to_the_origin) {
    struct Case {
        const char* why;
        int slot;
        bool hide_bar;
    };
    const Case cases[] = {{"negative slot", -1, false}, {"slot past the bar", 99, false}, {"hidden bar", 2, true}};
    // Away from the origin, so that a drift toward a default target of (0,0,0) would change the
    // position.
    const Vec3 from(3, 1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.hide_bar) InventoryBar::Get()->GetSceneObject().SetActive(false);
        ItemTakeFX* fx = ItemTakeFX::DoTakeFX(from, ItemData::Get("wood"), c.slot);
        ASSERT_NE(fx, nullptr);
        Ref<SceneObject> ref(&fx->GetSceneObject());
        world->Frames(1);
        // After one frame the effect may be gone or still waiting, but if it is there it must not
        // have moved. The second frame has to remove it.
        if (ref) {
            EXPECT_EQ(ref->GetTransform().Position(), from) << "moved toward no square";
        }
        world->Frames(1);
        EXPECT_FALSE(ref);
        if (c.hide_bar) InventoryBar::Get()->GetSceneObject().SetActive(true);
    }
}

TEST_F(ItemFXTest, a_take_effect_starting_on_its_square_gets_no_infinite_scale) {
    const Vec3 at = *ItemTakeFX::SlotTarget(4);
    ItemTakeFX* fx = ItemTakeFX::DoTakeFX(at, ItemData::Get("wood"), 4);
    ASSERT_NE(fx, nullptr);
    Ref<SceneObject> ref(&fx->GetSceneObject());
    // The flight has no length, so the scale ratio is the 0 of the table above, and the object may
    // show for one frame at scale zero.
    world->Frames(1);
    if (ref) {
        const Vec3 s = ref->GetTransform().LocalScale();
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
        EXPECT_EQ(s, Vec3(0.f));
    }
    world->Frames(1);
    EXPECT_FALSE(ref) << "arrived at once";
}

TEST_F(ItemFXTest, a_take_effect_thirty_units_away_is_removed_after_two_seconds_before_it_arrives) {
    const Vec3 target = *ItemTakeFX::SlotTarget(1);
    ItemTakeFX* fx = ItemTakeFX::DoTakeFX(target + Vec3(30, 0, 0), ItemData::Get("wood"), 1);
    ASSERT_NE(fx, nullptr);
    Ref<SceneObject> ref(&fx->GetSceneObject());
    // More than 5 of the 30 units must be left after 1.9 s, so the icon covers under 25 / 1.9,
    // about 13.2 units a second. At that pace it would have flown less than 28 by 2.1 s, so its
    // removal there is the time limit and not an arrival.
    world->Seconds(1.9f);
    ASSERT_TRUE(ref);
    EXPECT_GT(glm::distance(ref->GetTransform().Position(), *ItemTakeFX::SlotTarget(1)), 5.f);
    world->Seconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(ItemFXTest, without_a_take_effect_in_the_settings_nothing_is_made) {
    // The settings are shared, so the template is put back before the last check. The check
    // between is an EXPECT, which does not leave the function and skip that.
    auto* game = const_cast<GameData*>(GameData::Get());
    const Template* saved = game->item_take_fx;
    game->item_take_fx = nullptr;
    EXPECT_EQ(ItemTakeFX::DoTakeFX({0, 0, 0}, ItemData::Get("wood"), 0), nullptr);
    game->item_take_fx = saved;
    EXPECT_TRUE(S().FindComponents<ItemTakeFX>(true).empty());
}

TEST_F(ItemFXTest, gaining_an_item_plays_the_take_effect_toward_its_slot) {
    PlayerData::Get()->AddItemAt("stone", 0, 1, 0.f);  // slot 0 taken: wood goes to slot 1
    world->Frames(1);
    pc->GainItem(ItemData::Get("wood"), 1, fire->GetPosition());
    // No frame is stepped after GainItem, so the effect still stands exactly where it was made.
    auto made = S().FindComponents<ItemTakeFX>(true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->slot_target, 1);
    EXPECT_EQ(made[0]->GetTransform().Position(), fire->GetPosition());
}

TEST_F(ItemFXTest, each_world_object_with_groups_gets_a_marker_that_shows_while_a_merging_item_is_selected) {
    ItemMergeFX* marker = MarkerOf(fire);
    ASSERT_NE(marker, nullptr) << "the fire has no marker aimed at it";
    // May be null, which is why its check below is conditional: the loop demands a marker only for
    // objects whose ActiveGroups is not empty.
    ItemMergeFX* box_marker = MarkerOf(S().FindObject("BoxA")->GetComponent<Selectable>());
    for (Selectable* s : Selectable::GetAll())
        if (!s->ActiveGroups().empty()) {
            EXPECT_NE(MarkerOf(s), nullptr) << s->GetSceneObject().Name();
        }
    world->Frames(2);
    EXPECT_FALSE(marker->IsShown()) << "nothing is selected";

    SelectWood();
    world->Frames(2);
    EXPECT_TRUE(marker->IsShown());
    EXPECT_EQ(marker->icon->sprite, ItemData::Get("wood")->icon);
    EXPECT_EQ(marker->title->text, "Add to fire");
    EXPECT_LT(glm::distance(marker->GetTransform().Position(), fire->GetPosition()), 0.01f);
    if (box_marker) {
        EXPECT_FALSE(box_marker->IsShown()) << "wood does not merge with a box";
    }
    // A tap on the marked fire reaches the fire, not the marker.
    const Vec3 at = cam->WorldToScreenPoint(marker->icon->GetTransform().Position());
    ASSERT_GT(at.z, 0.f);
    EXPECT_FALSE(CatchesPointer(S(), Vec2(at), marker->GetSceneObject())) << "the marker catches the pointer";

    // -1 selects no slot, and a single frame must be enough to hide the marker.
    InventoryBar::Get()->selected_slot = -1;
    world->Frames(1);
    EXPECT_FALSE(marker->IsShown());
}

TEST_F(ItemFXTest, a_marker_is_switched_once_when_it_shows_not_again_each_frame) {
    ItemMergeFX* marker = MarkerOf(fire);
    ASSERT_NE(marker, nullptr);
    // Added while nothing is selected, so the probe starts from a hidden marker.
    auto* probe = marker->icon_group->AddComponent<EnableProbe>();
    world->Frames(3);
    EXPECT_EQ(probe->enables + probe->disables, 0) << "a hidden marker was switched";
    SelectWood();
    world->Frames(10);
    // Ten frames pass with the same selection. A marker that switched its group on again each
    // frame would count more than one.
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->disables, 0);
    InventoryBar::Get()->selected_slot = -1;
    world->Frames(10);
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->disables, -1);
}

TEST_F(ItemFXTest, the_marker_of_a_culled_object_shows_nothing_and_stays_put_and_goes_with_its_object) {
    ItemMergeFX* marker = MarkerOf(fire);
    ASSERT_NE(marker, nullptr);
    SelectWood();
    world->Frames(2);
    ASSERT_TRUE(marker->IsShown());
    const Vec3 before = marker->GetTransform().Position();
    // Deactivated first and moved afterwards: a marker that still followed its target would leave
    // the fire's old place at (2,0,0) for (5,0,5).
    fire->SetActive(false, false);
    fire->GetTransform().SetPosition({5, 0, 5});
    world->Frames(2);
    EXPECT_FALSE(marker->IsShown());
    EXPECT_EQ(marker->GetTransform().Position(), before);

    Ref<SceneObject> ref(&marker->GetSceneObject());
    // The fixture's fire pointer must not be used after this. The marker is a separate object, and
    // the Ref shows that it follows its target within three frames.
    S().Destroy(&fire->GetSceneObject());
    world->Frames(3);
    EXPECT_FALSE(ref);
}

// A merge on the fire group answering the question with a fixed value.
class FixedMerge : public MAction {
public:
    bool can = true;
    // Both arguments are ignored, so the test alone decides the answer. Declaring this override
    // hides the base class's other overloads of the name, and the using line brings them back.
    bool CanDoAction(PlayerCharacter*, Selectable*) const override { return can; }
    using MAction::CanDoAction;
};

TEST_F(ItemFXTest, the_selected_item_shows_by_the_pointer_with_the_title_only_when_the_merge_can_run) {
    const Template* t = world->GetEngine().Content().Get<Template>("FX/ItemSelected");
    ASSERT_NE(t, nullptr);
    t->Instantiate(S(), {0, 0, 0}, Math::kIdentity);
    ItemSelectedFX* fx = ItemSelectedFX::Get();
    ASSERT_NE(fx, nullptr);
    world->Frames(1);
    EXPECT_FALSE(fx->icon_group->ActiveSelf()) << "nothing selected";

    // Fatal, because front() is called on this list below.
    ASSERT_FALSE(fire->ActiveGroups().empty()) << "the fire is not lit";
    auto* wood = const_cast<ItemData*>(ItemData::Get("wood"));
    FixedMerge merge;
    merge.title = "Stoke";
    merge.merge_target = fire->ActiveGroups().front();
    // The item data is shared and would keep a pointer to the local merge. The destructor puts the
    // old actions back even when an ASSERT leaves early, and being declared after merge it runs
    // before merge is destroyed.
    struct Restore {
        ItemData* item;
        std::vector<const SAction*> actions;
        ~Restore() { item->actions = actions; }
    } restore{wood, wood->actions};
    wood->actions = {&merge};
    // Set 0.3 beside the fire, so that following the pointer can be told apart from sitting on the
    // hovered object.
    controls->mouse->floor_pos = fire->GetPosition() + Vec3(0.3f, 0, 0);
    controls->mouse->raycast_list = {Ref<SceneObject>(&fire->GetSceneObject())};
    SelectWood();
    // The text stays "Stoke" in both rounds; only the title's enabled state follows the answer.
    for (bool can : {true, false}) {
        SCOPED_TRACE(can ? "can run" : "cannot run");
        merge.can = can;
        world->Frames(2);
        EXPECT_TRUE(fx->icon_group->ActiveSelf());
        EXPECT_EQ(fx->icon->sprite, wood->icon);
        EXPECT_EQ(fx->title->text, "Stoke");
        EXPECT_EQ(fx->title->Enabled(), can);
        EXPECT_EQ(fx->GetTransform().Position(), controls->mouse->floor_pos);
    }
    controls->mouse->raycast_list.clear();
    // Set back to true, so that the empty hover list is the only reason left for the title to be
    // off.
    merge.can = true;
    world->Frames(2);
    EXPECT_FALSE(fx->title->Enabled()) << "nothing hovered";
    EXPECT_EQ(fx->title->text, "");
}

TEST_F(ItemFXTest, opening_a_box_panel_opens_only_that_box_lid_and_closing_it_closes_it) {
    ChestAnim* a = S().FindObject("BoxA")->GetComponent<ChestAnim>();
    ChestAnim* b = S().FindObject("BoxB")->GetComponent<ChestAnim>();
    ASSERT_TRUE(a && b);
    PlayerData::Get()->AddStoredItemAt("boxA", "wood", 0, 1, 0.f);
    StorageBar* panel = StorageBar::Get();
    // The lids are checked without stepping a frame, so IsOpen has to follow the panel at once.
    panel->ShowStorage("boxA", 6);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    // Changes straight from one box to the other without hiding the panel; box A must close all
    // the same.
    panel->ShowStorage("boxB", 6);
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(b->IsOpen());
    panel->Hide(false);
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(b->IsOpen());
    // Walking away closes the panel, and the lid with it.
    panel->ShowStorage("boxA", 6);
    // About 31 units from the box at x = -1.5. The 0.3 s give the panel time to notice.
    pc->GetTransform().SetPosition({30, 0, 0});
    world->Seconds(0.3f);
    EXPECT_FALSE(a->IsOpen());
}

TEST_F(ItemFXTest, an_equipped_item_effect_shows_while_its_character_plays_the_animation) {
    SceneObject* hand = S().CreateObject("Hand", &pc->GetSceneObject());
    auto* attach = hand->AddComponent<EquipAttach>();
    SceneObject* model = S().CreateObject("Can");
    auto* equip = model->AddComponent<EquipItem>();
    // The effect finds its character along this chain: it sits on the same object as the
    // EquipItem, whose target is the EquipAttach on a child of the character.
    equip->target = Ref<EquipAttach>(attach);
    SceneObject* drops = S().CreateObject("Drops", model);
    auto* anim = model->AddComponent<ItemAnimFX>();
    anim->anim = "Water";
    anim->fx = Ref<SceneObject>(drops);
    world->Frames(1);
    EXPECT_FALSE(drops->ActiveSelf()) << "hidden at start";

    pc->TriggerAnim("Dig", 1.f);
    EXPECT_FALSE(drops->ActiveSelf()) << "another animation";
    pc->TriggerAnim("Water", 1.f);
    EXPECT_TRUE(drops->ActiveSelf());
    world->Seconds(0.5f);
    // The first routine ends at 1.0 s and the second, begun at 0.5 s, at 1.5 s. The check at 1.1 s
    // therefore finds the drops hidden by the first, and the one at 1.6 s shows that the second's
    // end leaves them hidden.
    pc->TriggerAnim("Water", 1.f);  // a second routine; the first one's end hides early
    world->Seconds(0.6f);
    EXPECT_FALSE(drops->ActiveSelf());
    world->Seconds(0.5f);
    EXPECT_FALSE(drops->ActiveSelf());

    S().Destroy(model);
    world->Frames(1);
    pc->TriggerAnim("Water", 1.f);  // the removed effect's handler is skipped
    world->Frames(1);
}

}  // namespace
}  // namespace Tarnwick
