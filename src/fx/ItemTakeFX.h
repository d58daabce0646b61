#pragma once
#include <optional>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

class ItemData;

// The icon of a taken item flying from where it was taken to its inventory square, shrinking
// to nothing as it arrives. It lives at most kMaxSeconds, and goes at once when its square is
// not shown (no bar, an index the bar lacks, a hidden square), rather than flying elsewhere.
class ItemTakeFX : public Component {
public:
    static void Describe(Fields<ItemTakeFX>& f) {
        f.Field("icon", &ItemTakeFX::icon).Field("fx_speed", &ItemTakeFX::fx_speed);
    }

    static constexpr float kMaxSeconds = 2.f;
    static constexpr float kArriveDistance = 0.1f;
    // Below this the flight length counts as none: the scale ratio is 0 instead of infinite.
    static constexpr float kMinFlight = 1e-4f;
    // How far in front of the camera the icon ends when the bar is drawn over the screen.
    static constexpr float kScreenDepth = 1.f;

    Ref<Image> icon;
    float fx_speed = 10.f;  // units per second
    Vec3 start_pos{0.f};
    Vec3 start_scale{1.f};
    int slot_target = -1;  // the inventory slot flown to
    float timer = 0.f;     // seconds alive

    // Plays GameData's item_take_fx from pos toward the inventory slot; the effect made, or
    // nullptr when the content names none or there is no inventory bar to fly to.
    static ItemTakeFX* DoTakeFX(const Vec3& pos, const ItemData* item, int slot);
    void SetItem(const ItemData* item, int slot);

    // The world point where inventory slot `slot` shows, or none when the bar does not show it.
    static std::optional<Vec3> SlotTarget(int slot);
    // remaining / total, 0 when total is (nearly) zero.
    static float ScaleRatio(float remaining, float total);

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void RemoveSelf();
    bool gone_ = false;  // removal asked; it happens at the end of the frame
};

}  // namespace Tarnwick
