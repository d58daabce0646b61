#pragma once
#include <string>

#include "ui/SlotBar.h"
#include "ui/UIPanel.h"

namespace Tarnwick {

class ChestAnim;

// The contents of the open storage box, as a fading panel. It closes when the character walks
// farther than 1.2 x the box's use range from it, or when the box is gone; while hidden it
// takes no pointer input and its squares are not redrawn.
class StorageBar : public UIPanel, public SlotBar {
public:
    static void Describe(Fields<StorageBar>& f) { f.Base<UIPanel>().Base<SlotBar>(); }
    static StorageBar* Get() { return instance_.Get(); }

    std::string storage_uid;  // the open box; empty when none
    int max_items = 0;        // squares the box has

    ItemSlotType BarType() const override { return ItemSlotType::Storage; }
    // Ignored while the panel is not shown or no box is open.
    void OnClickSlot(int slot, const CraftData* item) override;
    void OnClickSlotRight(int slot, const CraftData* item) override;
    void SwapSlot(ItemSlot* slot_click, ItemSlot* slot_other) override;
    void RefreshStorage();
    void SlowUpdate();
    Vec3 GetSlotWorldPosition(int slot) const;

    void ShowStorage(const std::string& uid, int max);
    void Show(bool instant) override;
    // Fades out, clears the selections and forgets the box.
    void Hide(bool instant) override;
    const std::string& GetStorageUID() const { return storage_uid; }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void SetTakesInput(bool on);
    // Opens the lid of the box shown (when it has one) and closes the one shown before.
    void SetOpenChest(ChestAnim* chest);
    Ref<ChestAnim> open_chest_;
    static inline Ref<StorageBar> instance_;
};

}  // namespace Tarnwick
