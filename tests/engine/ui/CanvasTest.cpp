/*
 * Checks how a canvas sizes itself to the screen, turns points between pixels and canvas units,
 * and places rects by anchors, pivots and layout components. A test puts a UITestKit into the
 * scene of a TestWorld, builds rects through it and compares what it reads back with numbers
 * worked out by hand. Plain rects are read straight after a field changes, while the safe area,
 * orientation and grid tests run UpdateLayout first. Pixels count up from the bottom left corner
 * of the screen, canvas units from its centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/SafeArea.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"

namespace Tarnwick {
namespace {

void ExpectNear(const Vec2& a, const Vec2& b, float eps = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

struct ScreenCase {
    int width, height;
    // The width and height ratios to the reference blend as a geometric mean: 2400x1080 against
    // 1920x1080 gives sqrt(1.25 x 1), about 1.118.
    float scale;  // expected screen pixels per canvas unit
};

// The kit needs the screen size of the current case, so each test builds its own from GetParam()
// and only the world lives in the fixture.
class CanvasScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    TestWorld world;
};

TEST_P(CanvasScreens, canvas_scales_with_the_screen_and_converts_points_both_ways) {
    ScreenCase sc = GetParam();
    UITestKit ui(world.GetScene(), sc.width, sc.height);
    EXPECT_NEAR(ui.canvas->ScaleFactor(), sc.scale, 1e-3f);
    Vec2 size = ui.canvas->Size();
    // The canvas covers the whole screen in its own units: 960x540 at scale 0.5 is still 1920x1080
    // units.
    EXPECT_NEAR(size.x, sc.width / sc.scale, 1e-2f);
    EXPECT_NEAR(size.y, sc.height / sc.scale, 1e-2f);

    // Canvas positions have their origin at the screen centre.
    Vec2 p;
    ASSERT_TRUE(ui.canvas->ScreenToCanvas(Vec2(0.f), p));
    ExpectNear(p, -size * 0.5f);
    ASSERT_TRUE(ui.canvas->ScreenToCanvas(Vec2(sc.width, sc.height) * 0.5f, p));
    ExpectNear(p, Vec2(0.f));
    // A point off both axes of symmetry, so a swapped or mirrored axis in either conversion would
    // show up in the round trip.
    Vec2 screen(123.f, 456.f), back;
    ui.canvas->ScreenToCanvas(screen, p);
    ui.canvas->CanvasToScreen(p, back);
    ExpectNear(back, screen);
}

TEST_P(CanvasScreens, an_element_anchored_to_the_top_right_corner_stays_in_that_corner) {
    ScreenCase sc = GetParam();
    UITestKit ui(world.GetScene(), sc.width, sc.height);
    RectTransform* r = ui.MakeRect("corner", nullptr, Vec2(-10.f, -10.f), Vec2(200.f, 100.f), Vec2(1.f, 1.f));
    // The anchored position places the pivot, so with the pivot in the top right corner the offset
    // of -10 is the gap between that corner and the screen's.
    r->pivot = Vec2(1.f, 1.f);
    auto corners = r->WorldCorners();  // overlay canvas: world units are pixels
    ExpectNear(Vec2(corners[2]), Vec2(sc.width - 10.f * sc.scale, sc.height - 10.f * sc.scale));
    // Corner 0 is the bottom left and corner 2 the top right. The far edges lie at 10 + 200 and 10
    // + 100 units from the screen's corner; at 960x540 that puts corner 0 at (855, 485).
    ExpectNear(Vec2(corners[0]), Vec2(sc.width - 210.f * sc.scale, sc.height - 110.f * sc.scale));

    // A screen point inside it, in its own local space.
    Vec2 local;
    // Local space has its origin at the pivot, which here is the very corner being asked about,
    // hence (0, 0).
    ASSERT_TRUE(r->ScreenPointToLocal(Vec2(sc.width - 10.f * sc.scale, sc.height - 10.f * sc.scale), local));
    ExpectNear(local, Vec2(0.f));
    EXPECT_TRUE(r->ContainsScreenPoint(Vec2(sc.width - 50.f * sc.scale, sc.height - 50.f * sc.scale)));
    EXPECT_FALSE(r->ContainsScreenPoint(Vec2(sc.width * 0.5f, sc.height * 0.5f)));
}

// Reference 1920x1080 in landscape and 1080x1920 in portrait, matching halfway.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScreens,
                         ::testing::Values(ScreenCase{1920, 1080, 1.f},
                                           ScreenCase{2400, 1080, std::sqrt(1.25f)},
                                           ScreenCase{1080, 2400, std::sqrt(1.25f)},
                                           ScreenCase{960, 540, 0.5f}));

class CanvasTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(CanvasTest, a_stretched_child_follows_its_parent_minus_its_size_delta_and_nests) {
    UITestKit ui(world.GetScene());
    RectTransform* panel = ui.MakeRect("panel", nullptr, Vec2(100.f, 0.f), Vec2(800.f, 600.f));
    // With the anchors on opposite corners of the parent, size_delta is added to the parent's
    // size: 800 - 20 = 780 and 600 - 40 = 560.
    RectTransform* inner = ui.MakeRect("inner", &panel->GetSceneObject(), Vec2(0.f), Vec2(-20.f, -40.f));
    inner->anchor_min = Vec2(0.f);
    inner->anchor_max = Vec2(1.f);
    ExpectNear(inner->Size(), Vec2(780.f, 560.f));
    RectTransform* leaf =
        ui.MakeRect("leaf", &inner->GetSceneObject(), Vec2(0.f), Vec2(50.f, 50.f), Vec2(0.f, 0.f));
    // Anchor and pivot both at the bottom left put the leaf's corner 0 exactly on the inner rect's
    // corner 0, so the leaf shows where its parent lies: (670, 260).
    leaf->pivot = Vec2(0.f);
    // Screen centre (960,540) + panel offset 100 - half the inner size.
    ExpectNear(Vec2(leaf->WorldCorners()[0]), Vec2(960.f + 100.f - 390.f, 540.f - 280.f));

    // No layout pass follows: the new size must reach the child and grandchild when they are next
    // read. The leaf's corner moves to (870, 410).
    panel->size_delta = Vec2(400.f, 300.f);
    ExpectNear(inner->Size(), Vec2(380.f, 260.f));
    ExpectNear(Vec2(leaf->WorldCorners()[0]), Vec2(960.f + 100.f - 190.f, 540.f - 130.f));
}

TEST_F(CanvasTest, keep_inside_moves_a_popup_back_onto_the_screen) {
    UITestKit ui(world.GetScene());
    RectTransform* area = ui.canvas->Rect();
    // The popup spans x 750 to 1050 and y -600 to -400 on a canvas reaching 960 and -540, so it
    // has to move 90 left and 60 up.
    RectTransform* popup = ui.MakeRect("popup", nullptr, Vec2(900.f, -500.f), Vec2(300.f, 200.f));
    popup->KeepInside(*area);
    UIRect r = popup->RectIn(*area);
    // Passing r.max.y as its own expected value leaves only x compared; the next line does the
    // same for y.
    ExpectNear(r.max, Vec2(960.f, r.max.y));
    ExpectNear(r.min, Vec2(r.min.x, -540.f));
    EXPECT_GE(r.min.x, -960.f);
    // Already inside: unchanged.
    Vec2 before = popup->anchored_position;
    popup->KeepInside(*area);
    ExpectNear(popup->anchored_position, before);
}

// The screen's scale of about 1.118 keeps pixels and canvas units apart. The target (700, 300) is
// about (626, 268) in units from the screen's corner, and the panel spans -200 to 600 by -200 to
// 400. The anchored position therefore differs for each anchor, about (426, 168) from the panel's
// centre but (26, 468) from its bottom right corner, while the pixel reached stays the same.
TEST_F(CanvasTest, an_element_placed_at_a_screen_point_puts_its_pivot_there_whatever_its_anchors) {
    UITestKit ui(world.GetScene(), 2400, 1080);
    RectTransform* panel = ui.MakeRect("panel", nullptr, Vec2(200.f, 100.f), Vec2(800.f, 600.f), Vec2(0.f));
    for (Vec2 anchor : {Vec2(0.5f), Vec2(0.f, 1.f), Vec2(1.f, 0.f)}) {
        RectTransform* stick = ui.MakeRect("stick", &panel->GetSceneObject(), Vec2(0.f), Vec2(100.f), anchor);
        ASSERT_TRUE(stick->PlacePivotAtScreenPoint(Vec2(700.f, 300.f)));
        ExpectNear(Vec2(stick->WorldCenter()), Vec2(700.f, 300.f));
    }
}

TEST_F(CanvasTest, safe_area_and_orientation_layouts_follow_the_screen) {
    UITestKit ui(world.GetScene(), 1080, 2400);
    // Insets are in pixels: y is taken off the bottom and w off the top, leaving 50 to 2300 of the
    // 2400 rows.
    UIScreen::SetSafeAreaInsets(Vec4(0.f, 50.f, 0.f, 100.f));
    RectTransform* safe = ui.MakeRect("safe", nullptr, Vec2(0.f), Vec2(0.f));
    safe->GetSceneObject().AddComponent<SafeArea>();
    RectTransform* bar =
        ui.MakeRect("bar", &safe->GetSceneObject(), Vec2(0.f, 60.f), Vec2(900.f, 120.f), Vec2(0.5f, 0.f));
    auto* orient = bar->GetSceneObject().AddComponent<OrientationLayout>();
    // Equal anchors mean no stretching, so the portrait size_delta below is the bar's actual size.
    // Only the portrait layout is filled in; the landscape checks expect the values given to
    // MakeRect.
    orient->portrait.anchor_min = orient->portrait.anchor_max = Vec2(0.5f, 1.f);
    orient->portrait.anchored_position = Vec2(0.f, -60.f);
    orient->portrait.size_delta = Vec2(600.f, 120.f);
    // The components must have acted on the current screen before anything is measured.
    ui.Events().UpdateLayout();
    float s = ui.canvas->ScaleFactor();
    auto c = safe->WorldCorners();
    EXPECT_NEAR(c[0].y, 50.f, 1e-2f);
    EXPECT_NEAR(c[2].y, 2300.f, 1e-2f);
    // Portrait: the bar hangs from the top of the safe area.
    EXPECT_NEAR(bar->WorldCenter().y, 2300.f - 60.f * s, 1e-2f);
    EXPECT_NEAR(bar->Size().x, 600.f, 1e-3f);

    // Size and insets both change before the next pass, so the layout sees one consistent
    // landscape screen. The side insets are equal, which keeps the bar's centre at x 1200.
    UIScreen::SetSize(2400, 1080);
    UIScreen::SetSafeAreaInsets(Vec4(100.f, 0.f, 100.f, 0.f));
    ui.Events().UpdateLayout();
    s = ui.canvas->ScaleFactor();
    EXPECT_NEAR(bar->WorldCenter().y, 60.f * s, 1e-2f);
    EXPECT_NEAR(bar->WorldCenter().x, 1200.f, 1e-2f);
    EXPECT_NEAR(bar->Size().x, 900.f, 1e-3f);
    EXPECT_NEAR(safe->WorldCorners()[0].x, 100.f, 1e-2f);
}

TEST_F(CanvasTest, grid_layout_places_slots_row_by_row_from_the_top_left) {
    UITestKit ui(world.GetScene());
    RectTransform* bar = ui.MakeRect("bar", nullptr, Vec2(0.f), Vec2(330.f, 300.f));
    auto* grid = bar->GetSceneObject().AddComponent<GridLayout>();
    grid->cell_size = Vec2(100.f);
    grid->spacing = Vec2(10.f);
    std::vector<RectTransform*> slots;
    for (int i = 0; i < 5; ++i)
        slots.push_back(ui.MakeRect("slot" + std::to_string(i), &bar->GetSceneObject(), {}, {}));
    // The slot also leaves the list, since the loop below expects a cell for each entry.
    slots[4]->GetSceneObject().SetActive(false);  // inactive slots take no cell
    slots.pop_back();
    ui.Events().UpdateLayout();
    int columns = 0, rows = 0;
    // Three cells and two gaps take 320 of the 330 units, a fourth would need 430; four slots then
    // fill two rows.
    grid->GridSize(4, columns, rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
    UIRect parent = bar->Rect();
    for (int i = 0; i < 4; ++i) {
        UIRect r = slots[i]->RectIn(*bar);
        ExpectNear(r.Size(), Vec2(100.f));
        // Compares top left corners. Y points up, so rows go down by subtracting 110, a cell plus
        // its spacing: slot 3 starts the second row at (-165, 40).
        ExpectNear(Vec2(r.min.x, r.max.y),
                   Vec2(parent.min.x + (i % 3) * 110.f, parent.max.y - (i / 3) * 110.f));
    }
}

TEST_F(CanvasTest, a_world_canvas_maps_screen_points_through_the_camera) {
    Scene& scene = world.GetScene();
    UITestKit ui(scene, 1280, 720);
    SceneObject* cam_object = scene.CreateObject("Camera");
    cam_object->AddComponent<Camera>();
    Canvas* wc = ui.MakeCanvas("WorldCanvas");
    wc->render_mode = CanvasRenderMode::World;
    wc->Rect()->size_delta = Vec2(400.f, 200.f);
    wc->GetTransform().SetPosition(Vec3(0.f, 0.f, -10.f));
    // At 0.01 world units per canvas unit the 400x200 canvas is 4 by 2 in the world, ten units in
    // front of a camera that looks down -z from the origin.
    wc->GetTransform().SetLocalScale(Vec3(0.01f));
    Vec2 p;
    ASSERT_TRUE(wc->ScreenToCanvas(Vec2(640.f, 360.f), p));
    ExpectNear(p, Vec2(0.f));
    Vec2 screen;
    ASSERT_TRUE(wc->CanvasToScreen(Vec2(100.f, 50.f), screen));
    ASSERT_TRUE(wc->ScreenToCanvas(screen, p));
    // The tolerance is wider because the point passes through the projection and back, and is
    // counted in small canvas units.
    ExpectNear(p, Vec2(100.f, 50.f), 0.05f);
    EXPECT_GT(screen.x, 640.f);
    EXPECT_GT(screen.y, 360.f);
    // Behind the camera nothing maps.
    wc->GetTransform().SetPosition(Vec3(0.f, 0.f, 10.f));
    EXPECT_FALSE(wc->ScreenToCanvas(Vec2(640.f, 360.f), p));
    EXPECT_FALSE(wc->CanvasToScreen(Vec2(0.f), screen));
}

TEST_F(CanvasTest, a_camera_canvas_puts_elements_in_the_world_where_they_appear_on_screen) {
    Scene& scene = world.GetScene();
    UITestKit ui(scene, 1280, 720);
    Camera* cam = scene.CreateObject("Camera")->AddComponent<Camera>();
    // Away from the origin, so a canvas placed without regard to the camera would fail.
    cam->GetTransform().SetPosition(Vec3(3.f, 2.f, 5.f));
    ui.canvas->render_mode = CanvasRenderMode::Camera;
    ui.canvas->plane_distance = 5.f;
    RectTransform* slot = ui.MakeRect("slot", nullptr, Vec2(-300.f, 200.f), Vec2(80.f));
    Vec3 world_pos = slot->WorldCenter();
    // The dot product measures depth along the view direction. The slot is off the axis, so its
    // straight distance from the camera is more than 5.
    EXPECT_NEAR(glm::dot(world_pos - cam->GetTransform().Position(), cam->GetTransform().Forward()), 5.f,
                1e-3f);
    Vec3 on_screen = cam->WorldToScreenPoint(world_pos);
    // The scale is 2/3 at 1280x720, so the slot belongs at about pixel (440, 493), just where an
    // overlay canvas would show it.
    ExpectNear(Vec2(on_screen), ui.Pixel(Vec2(-300.f, 200.f)), 0.1f);
    EXPECT_NEAR(on_screen.z, 5.f, 1e-3f);
}

}  // namespace
}  // namespace Tarnwick
