/*
 * Checks what clicks, touches and keys on the carried, worn and boxed item slots do to the player
 * record. A first click selects a slot, and a second one moves, stacks, swaps, merges or equips,
 * depending on both slots. The record holds the truth and the squares only show a picture of it,
 * so the tests fill the record, let the bars redraw, act, and read the record again. Timing counts
 * too: two quick presses or a long one open the item menu, so the tests pause between clicks that
 * are meant as separate ones.
 */
#include <gtest/gtest.h>

#include "actions/MAction.h"
#include "tests/ui/HudFixture.h"
#include "ui/ActionSelectorUI.h"

namespace Tarnwick {
namespace {

// A merge that records what it was given and consumes nothing.
struct RecordingMerge : MAction {
    mutable std::vector<std::pair<int, int>>* log = nullptr;  // (slot type, index) of the two slots
    // Packs type and index into one number, type * 100 + index, which keeps slots of different
    // bars apart as long as indexes stay below 100.
    void DoAction(PlayerCharacter*, ItemSlot* slot, ItemSlot* other) const override {
        if (log) log->push_back({static_cast<int>(slot->type) * 100 + slot->index,
                                 static_cast<int>(other->type) * 100 + other->index});
    }
};

// `can` decides whether the action is offered. `runs` is mutable because DoAction is const.
struct CountingAction : SAction {
    bool can = true;
    mutable int runs = 0;
    bool CanDoAction(PlayerCharacter*, ItemSlot*) const override { return can; }
    void DoAction(PlayerCharacter*, ItemSlot*) const override { ++runs; }
};

class SlotBarTest : public HudTest {
protected:
    // The starting record of every case: carried, worn and boxed items.
    void Fill() {
        // AddItemAt adds to what a slot already holds, so this belongs on a fresh record, once. It
        // writes only the record; the squares change when the bars are redrawn.
        Data().AddItemAt("wood", 0, 15, 0.f);
        Data().AddItemAt("wood", 1, 5, 0.f);
        Data().AddItemAt("stone", 2, 3, 0.f);
        Data().AddItemAt("bark_hat", 4, 1, 40.f);
        Data().AddItemAt("wood", 6, 18, 0.f);
        Data().EquipItem(0, "axe", 100.f);
        Data().AddStoredItemAt("box1", "wood", 0, 4, 0.f);
        Data().AddStoredItemAt("box1", "stone", 1, 2, 0.f);
    }
    // Uses the letters of the case table: i for carried, e for worn, and anything else for the
    // box.
    ItemSlot* SlotOf(char bar, int index) {
        switch (bar) {
            case 'i': return Inv()->GetSlot(index);
            case 'e': return Equip()->GetSlot(index);
            default: return Box()->GetSlot(index);
        }
    }
    // Writes the first 7 carried, the 4 worn and the first 3 boxed slots as one line, with "-" for
    // an empty slot, so that one comparison also catches items lost or doubled elsewhere in that
    // range.
    std::string Everything() {
        std::string out;
        for (int s = 0; s < 7; ++s) out += InvAt(s) + (s < 6 ? "," : "");
        out += " | ";
        for (int s = 0; s < 4; ++s) out += EquipAt(s) + (s < 3 ? "," : "");
        out += " | ";
        for (int s = 0; s < 3; ++s) out += BoxAt(s) + (s < 2 ? "," : "");
        return out;
    }
};

// Each case: a click that selects, a click that acts, the record after and what stays selected.
TEST_F(SlotBarTest, a_second_click_moves_stacks_swaps_equips_or_selects_as_the_two_slots_ask) {
    // A stack of wood holds 20: 15 + 5 just fits and combines, 18 + 5 = 23 does not and leaves
    // both slots alone. When a hat is refused by a worn slot, the selection depends on that slot:
    // the occupied hand takes it over (e0), while the empty feet leave it on the hat (i4).
    const std::string start = "wood x15,wood x5,stone x3,-,bark_hat x1,-,wood x18 | axe x1,-,-,- | wood x4,stone x2,-";
    struct Case {
        const char* what;
        char sel_bar;
        int sel;
        char click_bar;
        int click;
        std::string after;
        const char* selected;  // "" nothing, else bar and index
    } cases[] = {
        {"onto an empty slot moves the stack", 'i', 2, 'i', 5,
         "wood x15,wood x5,-,-,bark_hat x1,stone x3,wood x18 | axe x1,-,-,- | wood x4,stone x2,-", ""},
        {"two stacks that fit combine into the clicked one", 'i', 0, 'i', 1,
         "-,wood x20,stone x3,-,bark_hat x1,-,wood x18 | axe x1,-,-,- | wood x4,stone x2,-", ""},
        {"two stacks over the limit stay apart and the selection stays", 'i', 6, 'i', 1, start, "i6"},
        {"different items swap", 'i', 2, 'i', 0,
         "stone x3,wood x5,wood x15,-,bark_hat x1,-,wood x18 | axe x1,-,-,- | wood x4,stone x2,-", ""},
        {"a hat goes on the head", 'i', 4, 'e', 1,
         "wood x15,wood x5,stone x3,-,-,-,wood x18 | axe x1,bark_hat x1,-,- | wood x4,stone x2,-", ""},
        {"a hat does not go into the hand", 'i', 4, 'e', 0, start, "e0"},
        {"a hat does not go onto the feet, which are empty", 'i', 4, 'e', 3, start, "i4"},
        {"a worn item comes off into an empty slot", 'e', 0, 'i', 5,
         "wood x15,wood x5,stone x3,-,bark_hat x1,axe x1,wood x18 | -,-,-,- | wood x4,stone x2,-", ""},
        {"carried wood stacks onto boxed wood", 'i', 0, 's', 0,
         "-,wood x5,stone x3,-,bark_hat x1,-,wood x18 | axe x1,-,-,- | wood x19,stone x2,-", ""},
        {"boxed wood stacks onto carried wood", 's', 0, 'i', 1,
         "wood x15,wood x9,stone x3,-,bark_hat x1,-,wood x18 | axe x1,-,-,- | -,stone x2,-", ""},
        {"a boxed item moves into an empty carried slot", 's', 1, 'i', 3,
         "wood x15,wood x5,stone x3,stone x2,bark_hat x1,-,wood x18 | axe x1,-,-,- | wood x4,-,-", ""},
        {"a carried item moves into an empty box slot", 'i', 4, 's', 2,
         "wood x15,wood x5,stone x3,-,-,-,wood x18 | axe x1,-,-,- | wood x4,stone x2,bark_hat x1", ""},
        {"a worn item goes into the box", 'e', 0, 's', 2,
         "wood x15,wood x5,stone x3,-,bark_hat x1,-,wood x18 | -,-,-,- | wood x4,stone x2,axe x1", ""},
        {"a second click on the selected slot deselects it", 'i', 2, 'i', 2, start, ""},
        {"an empty slot with nothing selected stays unselected", 'i', 3, 'i', 5, start, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new record and no selection, so no case depends on the one
        // before it.
        TheUI::Get()->CancelSelection();
        PlayerData::player_data = std::make_shared<PlayerData>("player");
        PlayerData::player_data->FixData();
        Fill();
        OpenBox();
        ASSERT_EQ(Everything(), start);
        Click(SlotOf(c.sel_bar, c.sel));
        world->Seconds(0.35f);  // not a double press
        Click(SlotOf(c.click_bar, c.click));
        EXPECT_EQ(Everything(), c.after);
        std::string selected;
        // The bars' selections are joined, so two bars selected at once would read like "i4e0" and
        // fail the comparison.
        if (Inv()->HasSlotSelected()) selected = "i" + std::to_string(Inv()->GetSelectedSlotIndex());
        if (Equip()->HasSlotSelected()) selected += "e" + std::to_string(Equip()->GetSelectedSlotIndex());
        if (Box()->HasSlotSelected()) selected += "s" + std::to_string(Box()->GetSelectedSlotIndex());
        EXPECT_EQ(selected, c.selected);
    }
}

// The stone carries the merge action and the group is its target. The action receives the stone's
// slot first although the wood was clicked first. It consumes nothing, so the stacks are still
// whole for the second half.
TEST_F(SlotBarTest, merges_run_between_carried_and_worn_items_but_never_with_a_box_slot) {
    std::vector<std::pair<int, int>> log;
    RecordingMerge merge;
    merge.log = &log;
    merge.merge_target = world->GetEngine().Content().Get<GroupData>("Groups/resource");
    SetActions("stone", {&merge});
    Fill();
    OpenBox();
    const int inv = static_cast<int>(ItemSlotType::Inventory) * 100, box = static_cast<int>(ItemSlotType::Storage) * 100;

    // Wood is a resource: stone merges with it, owner first, whichever was clicked first.
    Click(Inv()->GetSlot(0));
    Click(Inv()->GetSlot(2));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(inv + 2, inv + 0));
    EXPECT_EQ(TheUI::Get()->GetSelectedItemSlot(), nullptr);

    // Boxed wood and carried stone: no merge (it would consume carried slot 0 for box slot 0);
    // the click falls through to the swap.
    log.clear();
    world->Seconds(0.35f);  // the next press on stone is no double press
    Click(Box()->GetSlot(0));
    EXPECT_EQ(Box()->GetSelectedSlotIndex(), 0);
    Click(Inv()->GetSlot(2));
    EXPECT_TRUE(log.empty());
    // The box's 4 wood and the 3 carried stone have changed places, which shows that the click
    // went on to the swap.
    EXPECT_EQ(InvAt(2), "wood x4");
    EXPECT_EQ(BoxAt(0), "stone x3");
    (void)box;
}

// The bars are called directly and no frame is run after the one Redraw, so the squares keep
// showing the old items while the record moves on.
TEST_F(SlotBarTest, stacking_reads_the_records_at_the_click_not_the_picture_drawn_before) {
    Fill();
    Redraw();
    ItemSlot* first = Inv()->GetSlot(0);   // drawn as wood x15
    ItemSlot* second = Inv()->GetSlot(1);  // drawn as wood x5
    // The record changes between two redraws: slot 1 now holds 19 wood.
    Data().AddItemAt("wood", 1, 14, 0.f);
    Inv()->CombineStacks(second, first);
    EXPECT_EQ(InvAt(0), "wood x15") << "15 + 19 does not fit a stack of 20: nothing moves";
    EXPECT_EQ(InvAt(1), "wood x19");
    // Slot 0 became stone behind the picture: nothing is removed that could not be added.
    Data().RemoveItemAt(0, 15);
    Data().AddItemAt("stone", 0, 2, 0.f);
    // Leaves 4 wood in slot 1, a number that would fit easily. The items no longer match, though,
    // so both slots must stay as they are.
    Data().RemoveItemAt(1, 15);
    Inv()->CombineStacks(second, first);
    EXPECT_EQ(InvAt(0), "stone x2");
    EXPECT_EQ(InvAt(1), "wood x4");
    // A helmet drawn in a slot that now holds wood does not go onto the head.
    Data().RemoveItemAt(4, 1);
    Data().AddItemAt("wood", 4, 1, 0.f);
    Equip()->SwapSlot(Equip()->GetSlot(1), Inv()->GetSlot(4));
    EXPECT_EQ(EquipAt(1), "-");
    EXPECT_EQ(InvAt(4), "wood x1");
}

TEST_F(SlotBarTest, a_hidden_or_emptied_storage_panel_takes_no_clicks_and_moves_nothing) {
    Fill();
    OpenBox();
    ItemSlot* boxed = Box()->GetSlot(0);
    // Taken while the panel is open, so the later click can aim at the same spot while it fades.
    const Vec2 at = PixelOf(boxed);
    Click(Inv()->GetSlot(2));  // stone selected
    Box()->Hide(false);        // fading out, still drawn for half a second
    EXPECT_TRUE(Box()->GetSceneObject().ActiveSelf());
    // Long enough that the click is no double press, short enough that the half-second fade is
    // still running.
    world->Seconds(0.35f);
    Click(at);
    EXPECT_EQ(BoxAt(0), "wood x4");
    EXPECT_EQ(InvAt(2), "stone x3");
    EXPECT_EQ(Inv()->GetSelectedSlotIndex(), 2);
    // Called directly, with no box open, the bar does nothing either.
    Box()->OnClickSlot(0, I("wood"));
    // The wood passed in does not matter: without an open box there is no slot to select.
    EXPECT_FALSE(Box()->HasSlotSelected());
    Box()->CombineStacks(boxed, Inv()->GetSlot(1));
    Box()->SwapSlot(boxed, Inv()->GetSlot(2));
    // The swap is tried from both bars, since either may be the one that was clicked.
    Inv()->SwapSlot(Inv()->GetSlot(2), boxed);
    EXPECT_EQ(InvAt(1), "wood x5");
    EXPECT_EQ(InvAt(2), "stone x3");
}

// The panel closes by itself a short while after its reason to be open ends, hence the small
// waits. The box's use range of 2 is stretched to 2.4 before it closes. In the first half the
// character walks away, in the second the box is destroyed.
TEST_F(SlotBarTest, the_storage_panel_closes_when_its_box_is_gone_or_the_character_walks_away) {
    Fill();
    OpenBox();
    ASSERT_TRUE(Box()->IsVisible());
    pc->Teleport({3.6f, 0, 0});  // 2.6 from the box, past 1.2 x its use range of 2
    world->Seconds(0.15f);
    EXPECT_FALSE(Box()->IsVisible());
    EXPECT_EQ(Box()->GetStorageUID(), "");

    // Back within reach first, or the reopened panel would close because of the distance and not
    // because the box is gone.
    pc->Teleport({0, 0, 0});
    OpenBox();
    ASSERT_TRUE(Box()->IsVisible());
    S().Destroy(S().FindObject("Box"));
    world->Seconds(0.2f);
    EXPECT_FALSE(Box()->IsVisible()) << "a panel over a box that is gone would stay open for good";
    world->Seconds(0.6f);
    EXPECT_FALSE(Box()->GetSceneObject().ActiveSelf());
}

TEST_F(SlotBarTest, an_open_storage_panel_blocks_like_the_other_panels_until_it_closes) {
    EXPECT_FALSE(TheUI::Get()->IsBlockingPanelOpened());
    OpenBox();
    EXPECT_TRUE(TheUI::Get()->IsBlockingPanelOpened());
    // No frame runs between this and the next check, so the panel is still drawn when the blocking
    // ends.
    Box()->Hide(false);
    EXPECT_FALSE(TheUI::Get()->IsBlockingPanelOpened()) << "blocking ends with the close, not the fade";
}

TEST_F(SlotBarTest, a_box_smaller_than_the_bar_shows_only_its_own_slots) {
    Fill();
    OpenBox(6);
    // The squares past the box's size are switched off and not merely shown empty.
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ(Box()->GetSlot(s)->GetSceneObject().ActiveSelf(), s < 6) << "slot " << s;
}

TEST_F(SlotBarTest, digit_keys_select_the_first_ten_carried_slots) {
    // An empty slot cannot be selected, so the slots the keys reach are filled first.
    for (int s = 0; s < 15; ++s) Data().AddItemAt("stone", s, 1, 0.f);
    Redraw();
    struct Case {
        Tarnwick::Key key;
        int slot;
    } cases[] = {{Key::Alpha1, 0}, {Key::Alpha0, 9}, {Key::Alpha9, 8}, {Key::Alpha5, 4}};
    for (const Case& c : cases) {
        // Without this the next key would act on the earlier selection instead of making a new
        // one.
        TheUI::Get()->CancelSelection();
        PressKey(c.key);
        EXPECT_EQ(Inv()->GetSelectedSlotIndex(), c.slot);
    }
    // The digit for a slot is its index plus one, with 0 standing for the tenth. Slots after that
    // have no key and give -1.
    EXPECT_EQ(ItemSlot::DigitKeyFor(10), -1);
    EXPECT_EQ(ItemSlot::DigitKeyFor(9), 0);
}

TEST_F(SlotBarTest, a_long_press_or_a_quick_second_press_opens_the_item_menu_and_a_slow_one_deselects) {
    // The item menu needs an action to offer, so wood gets one that can be done.
    CountingAction act;
    act.title = "Use";
    SetActions("wood", {&act});
    Data().AddItemAt("wood", 0, 3, 0.f);
    Redraw();
    ActionSelectorUI* menu = ActionSelectorUI::Get();
    ASSERT_TRUE(menu);
    const Vec2 at = PixelOf(Inv()->GetSlot(0));

    // Held: selected on the way down, then the menu after half a second.
    Input::SetPointer(at);
    // Puts the pointer over the slot before the button goes down.
    world->Frames(1);
    Input::SetMouseButton(0, true);
    world->Frames(1);
    EXPECT_EQ(Inv()->selected_slot, 0);
    // With the frame of the press this is about 0.47 s, just under the limit; the next 0.1 s cross
    // it.
    world->Seconds(0.45f);
    EXPECT_FALSE(menu->IsVisible());
    world->Seconds(0.1f);
    EXPECT_TRUE(menu->IsVisible());
    // Opening the menu moves the mark from the normal selection to the right-click slot, so the
    // two are not set together.
    EXPECT_EQ(Inv()->selected_slot, -1);
    EXPECT_EQ(Inv()->selected_right_slot, 0);
    Input::SetMouseButton(0, false);
    world->Frames(1);

    // Clicking the slot whose menu is open closes it and clears the bar.
    Click(at);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Inv()->selected_right_slot, -1);
    EXPECT_EQ(Inv()->selected_slot, -1);

    // Two presses 0.2 s apart: the menu; 0.4 s apart: select, then deselect.
    struct Case {
        float gap;
        bool menu;
    } cases[] = {{0.2f, true}, {0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        TheUI::Get()->CancelSelection();
        // Keeps the first click of this case from pairing with the last click of the one before.
        world->Seconds(1.2f);
        Click(at);
        // The clicks themselves use up three frames, so these are taken off the wait: a gap of 0.2
        // s leaves 0.15 s.
        world->Seconds(c.gap - 3.f / 60.f);
        Click(at);
        EXPECT_EQ(menu->IsVisible(), c.menu);
        // Holds for both gaps, for different reasons: the quick press turns the selection into a
        // menu, the slow one takes it back.
        EXPECT_EQ(Inv()->selected_slot, -1);
    }
}

TEST_F(SlotBarTest, a_touch_selects_and_a_second_touch_moves_like_the_mouse) {
    Data().AddItemAt("stone", 2, 3, 0.f);
    Redraw();
    Tap(PixelOf(Inv()->GetSlot(2)));
    EXPECT_EQ(Inv()->selected_slot, 2);
    // Keeps the second touch from counting as a quick second press.
    world->Seconds(0.5f);
    Tap(PixelOf(Inv()->GetSlot(7)));
    EXPECT_EQ(InvAt(7), "stone x3");
    EXPECT_EQ(InvAt(2), "-");
}

// Puts a selection into the box and the carried bar and opens the axe's menu before cancelling, so
// that one call has to clear them together.
TEST_F(SlotBarTest, cancel_selection_clears_every_bar_and_closes_the_menus) {
    CountingAction act;
    SetActions("axe", {&act});
    Fill();
    OpenBox();
    Click(Box()->GetSlot(0));
    EXPECT_EQ(TheUI::Get()->GetSelectedItemSlot(), Box()->GetSlot(0));
    Click(Equip()->GetSlot(0), 1);  // right click: the axe's menu
    ActionSelectorUI* menu = ActionSelectorUI::Get();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Equip()->selected_right_slot, 0);
    // Set directly, since a click here would act on the boxed slot that is already selected.
    Inv()->selected_slot = 3;
    TheUI::Get()->CancelSelection();
    EXPECT_EQ(TheUI::Get()->GetSelectedItemSlot(), nullptr);
    EXPECT_FALSE(Inv()->HasSlotSelected());
    EXPECT_FALSE(Box()->HasSlotSelected());
    EXPECT_FALSE(menu->IsVisible());
    // The equipment bar keeps its right-click slot until it is clicked again.
    EXPECT_EQ(Equip()->selected_right_slot, 0);
}

TEST_F(SlotBarTest, choosing_an_item_action_clears_the_highlight_before_the_action_runs) {
    struct SeesSelection : SAction {
        // Starts as a marker address that is never followed, only compared. Finding null later
        // therefore proves both that the action ran and that the selection was already gone.
        mutable ItemSlot* seen = reinterpret_cast<ItemSlot*>(1);
        void DoAction(PlayerCharacter*, ItemSlot*) const override { seen = TheUI::Get()->GetSelectedItemSlot(); }
    } act;
    act.title = "Look";
    CountingAction never;
    never.can = false;
    // The action that cannot be done comes first in the list. It gets no button, so the menu's
    // first button belongs to the second action.
    SetActions("wood", {&never, &act});
    Data().AddItemAt("wood", 0, 3, 0.f);
    Redraw();
    Click(Inv()->GetSlot(0), 1);
    ActionSelectorUI* menu = ActionSelectorUI::Get();
    ASSERT_EQ(menu->ShownButtons(), 1) << "only the action that can be done now";
    // Gives the menu time to be laid out before its button's position is read.
    world->Frames(2);
    Click(PixelOf(menu->buttons[0]->GetComponent<RectTransform>()));
    EXPECT_EQ(act.seen, nullptr);
    EXPECT_EQ(never.runs, 0);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(SlotBarTest, squares_show_quantity_durability_and_the_spoilage_filter_as_the_item_wears) {
    ItemSlot* slot = Inv()->GetSlot(0);
    struct Case {
        const char* item;
        float durability_percent;
        const char* dura;  // "" hidden
        int filter;        // 0 off, 1 yellow, 2 red
    } cases[] = {
        {"berry", 55, "", 0}, {"berry", 45, "45%", 0}, {"berry", 40, "40%", 1}, {"berry", 20, "20%", 2},
        {"axe", 100, "", 0},  {"axe", 99, "99%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.durability_percent));
        const ItemData* d = I(c.item);
        // Turns the percentage into the item's own durability units, which the square has to turn
        // back for its label.
        slot->SetSlot(d, 1, d->durability * c.durability_percent / 100.f, false);
        Text* dura = slot->dura.Get();
        Image* filter = slot->filter.Get();
        ASSERT_TRUE(dura && filter);
        EXPECT_EQ(dura->Enabled() ? dura->GetText() : std::string(), c.dura);
        EXPECT_EQ(filter->Enabled(), c.filter != 0);
        if (c.filter == 1) {
            EXPECT_EQ(filter->color, TheUI::Get()->filter_yellow);
        }
        if (c.filter == 2) {
            EXPECT_EQ(filter->color, TheUI::Get()->filter_red);
        }
    }
    slot->SetSlot(I("wood"), 1, 0.f, false);
    EXPECT_FALSE(slot->value->Enabled()) << "a single unit shows no number";
    slot->SetSlot(I("wood"), 12, 0.f, true);
    EXPECT_TRUE(slot->value->Enabled());
    EXPECT_EQ(slot->value->GetText(), "12");
    EXPECT_TRUE(slot->IsSelected());
    // Without an item the request to be selected is ignored and the icon is hidden.
    slot->SetSlot(nullptr, 0, 0.f, true);
    EXPECT_FALSE(slot->icon->Enabled());
    EXPECT_FALSE(slot->IsSelected());
    slot->SelectSlot();
    EXPECT_FALSE(slot->IsSelected()) << "an empty square takes no highlight";
}

TEST_F(SlotBarTest, the_hud_gives_its_images_and_labels_its_materials_unless_they_name_their_own) {
    Material tint, ink, own;
    tint.color = {0.5f, 1.f, 1.f, 1.f};
    ink.color = {1.f, 1.f, 1.f, 0.5f};
    ItemSlot* slot = Inv()->GetSlot(0);
    Image* frame = slot->GetComponent<Image>();
    // Set before ApplyMaterials, so the label already has a material of its own when the shared
    // ones are handed out.
    slot->value->material = &own;
    TheUI::Get()->ui_material = &tint;
    TheUI::Get()->text_material = &ink;
    TheUI::Get()->ApplyMaterials();
    EXPECT_EQ(frame->material, &tint);
    EXPECT_EQ(slot->dura->material, &ink);
    EXPECT_EQ(slot->value->material, &own);
    // The material's colour multiplies the image's own; the tint halves red and leaves the image's
    // colour field unchanged.
    EXPECT_FLOAT_EQ(frame->DrawColor().r, frame->color.r * 0.5f);
}

}  // namespace
}  // namespace Tarnwick
