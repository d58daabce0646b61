#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/ui/LayoutDriver.h"

namespace Tarnwick {

// Makes its rectangle the screen's safe area, so that what is below it stays clear of notches
// and rounded corners. Put it on a full-screen child of a screen canvas.
class SafeArea : public Component, public LayoutDriver {
public:
    static void Describe(Fields<SafeArea>&) {}
    void DriveLayout(Canvas& canvas) override;

protected:
    void OnCreate() override { RegisterDriver(this); }
};

// Rectangle settings for one orientation.
struct RectSettings {
    static void Describe(Fields<RectSettings>& f) {
        f.Field("anchor_min", &RectSettings::anchor_min)
            .Field("anchor_max", &RectSettings::anchor_max)
            .Field("anchored_position", &RectSettings::anchored_position)
            .Field("size_delta", &RectSettings::size_delta)
            .Field("pivot", &RectSettings::pivot);
    }
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 anchored_position{0.f};
    Vec2 size_delta{100.f, 100.f};
    Vec2 pivot{0.5f, 0.5f};
};

// Gives its rectangle the `portrait` settings while the canvas is taller than wide, and the
// rectangle's own (landscape) settings otherwise.
class OrientationLayout : public Component, public LayoutDriver {
public:
    static void Describe(Fields<OrientationLayout>& f) { f.Field("portrait", &OrientationLayout::portrait); }

    RectSettings portrait;

    void DriveLayout(Canvas& canvas) override;

protected:
    void OnCreate() override;

private:
    RectSettings landscape_;
    bool captured_ = false;
};

}  // namespace Tarnwick
