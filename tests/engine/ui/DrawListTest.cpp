/*
 * Checks the vertices, indices and draw commands that UIDrawList builds from the canvases of a
 * scene. The tests add images and labels through the kit, call Build and read the list: sort order
 * decides which vertices come first, texture and overlap decide which quads share a command, and
 * the render mode decides the projection and depth test. Build starts afresh on each call, so one
 * list serves for comparing a scene before and after a change.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "support/TestWorld.h"
#include "support/UITestKit.h"

namespace Tarnwick {
namespace {

// Clip-space x, y of a vertex after the perspective divide.
Vec2 Ndc(const UIDrawVertex& v) {
    // An overlay vertex and a perspective one can differ in w and still land on the same pixel;
    // only after the division can they be compared.
    return Vec2(v.clip) / v.clip.w;
}

class DrawListTest : public ::testing::Test {
protected:
    TestWorld world;
    // Members are built in declaration order, and the kit needs the world's scene, so it has to
    // stay below world.
    UITestKit ui{world.GetScene(), 1280, 720};
    UIDrawList list;
};

TEST_F(DrawListTest, canvases_draw_in_sort_order_and_invisible_graphics_add_nothing) {
    // Created first but sorted last, so creation order alone would give the wrong result.
    Canvas* top = ui.MakeCanvas("Top", 10);
    Image* over = ui.MakeImage("over", &top->GetSceneObject(), Vec2(0.f), Vec2(100.f));
    over->color = Color{1.f, 0.f, 0.f, 1.f};
    Image* under = ui.MakeImage("under", nullptr, Vec2(0.f), Vec2(100.f));
    under->color = Color{0.f, 0.f, 1.f, 1.f};
    Image* hidden = ui.MakeImage("hidden", nullptr, Vec2(0.f), Vec2(100.f));
    hidden->GetSceneObject().AddComponent<CanvasGroup>()->alpha = 0.f;
    list.Build(world.GetScene());
    EXPECT_EQ(list.graphics, 2u);
    // Four vertices for each of the two visible quads; the image under a group of alpha 0 leaves
    // none behind.
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[0].color.b, 1.f);  // the lower canvas first
    EXPECT_EQ(list.vertices[4].color.r, 1.f);
    // Plain quads of both canvases share one call.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].index_count, 12u);
    EXPECT_FALSE(list.commands[0].depth_test);

    // A group's alpha multiplies its subtree's colours.
    hidden->GetSceneObject().GetComponent<CanvasGroup>()->alpha = 0.5f;
    // The group's 0.5 times the image's own 0.5 gives the 0.25 expected below. The image follows
    // "under" on the same canvas, so its vertices start at 4 and those of "over" move to 8.
    hidden->color.a = 0.5f;
    list.Build(world.GetScene());
    EXPECT_EQ(list.graphics, 3u);
    EXPECT_NEAR(list.vertices[4].color.a, 0.25f, 1e-6f);  // drawn between the other two
}

TEST_F(DrawListTest, elements_apart_share_a_call_per_texture_and_overlapping_ones_keep_their_order) {
    // A bar of ten squares, each a frame with a count label on it.
    for (int i = 0; i < 10; ++i) {
        // A step of 110 for squares 100 wide leaves gaps, so a later frame can be drawn ahead of
        // an earlier label without changing the picture. That is what lets the alternating frames
        // and labels gather into two calls.
        Image* frame = ui.MakeImage("slot", nullptr, Vec2(-500.f + 110.f * i, 0.f), Vec2(100.f));
        auto* label = world.GetScene().CreateObject("count", &frame->GetSceneObject())->AddComponent<Text>();
        label->text = std::to_string(i + 2);
        label->GetComponent<RectTransform>()->size_delta = Vec2(100.f);
    }
    list.Build(world.GetScene());
    EXPECT_EQ(list.graphics, 20u);
    ASSERT_EQ(list.commands.size(), 2u) << "frames in one call, labels in another";
    EXPECT_EQ(list.commands[0].kind, UITextureKind::None);
    EXPECT_EQ(list.commands[0].index_count, 60u);

    // A plain panel over the first labels must come after them, not join the frames' call.
    Image* cover = ui.MakeImage("cover", nullptr, Vec2(-450.f, 0.f), Vec2(260.f, 60.f));
    // The cover spans x -580 to -320, across the first labels. It has the frames' texture kind,
    // but their call runs before the labels, so joining it would put the cover underneath.
    cover->color = Color{1.f, 0.f, 0.f, 1.f};
    list.Build(world.GetScene());
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[2].kind, UITextureKind::None);
    EXPECT_EQ(list.commands[2].index_count, 6u);
    // first_index points into the index list, and the index found there names the vertex. Green 0
    // tells the red cover from the frames.
    uint32_t first = list.indices[list.commands[2].first_index];
    EXPECT_EQ(list.vertices[first].color.g, 0.f) << "the last call draws the cover";
}

TEST_F(DrawListTest, a_camera_canvas_lands_on_the_same_pixels_as_an_overlay_one) {
    Camera* cam = world.GetScene().CreateObject("Camera")->AddComponent<Camera>();
    cam->GetTransform().SetPosition(Vec3(2.f, 3.f, 4.f));
    // A moved and turned camera makes sure the plane follows the whole camera transform.
    cam->GetTransform().SetRotation(Math::Euler(Vec3(-20.f, 30.f, 0.f)));
    ui.MakeImage("box", nullptr, Vec2(-300.f, 120.f), Vec2(160.f, 90.f));
    list.Build(world.GetScene());
    std::vector<Vec2> overlay;
    for (auto& v : list.vertices) overlay.push_back(Ndc(v));
    ui.canvas->render_mode = CanvasRenderMode::Camera;
    ui.canvas->plane_distance = 3.f;
    list.Build(world.GetScene());
    // Fatal on a mismatch, since the loop indexes both lists by the overlay's count.
    ASSERT_EQ(list.vertices.size(), overlay.size());
    for (size_t i = 0; i < overlay.size(); ++i) {
        EXPECT_NEAR(Ndc(list.vertices[i]).x, overlay[i].x, 1e-4f);
        EXPECT_NEAR(Ndc(list.vertices[i]).y, overlay[i].y, 1e-4f);
    }
    // Where the box's world centre projects is where it is drawn.
    Vec3 world_centre = ui.Root()->Find("box")->GetComponent<RectTransform>()->WorldCenter();
    Vec3 s = cam->WorldToScreenPoint(world_centre);
    // Vertices 0 and 2 are opposite corners, so their midpoint is the centre. Mapping -1..1 onto
    // 1280x720 turns an x of -0.3125 into pixel 440.
    Vec2 ndc_centre = (overlay[0] + overlay[2]) * 0.5f;
    EXPECT_NEAR(s.x, (ndc_centre.x + 1.f) * 640.f, 0.05f);
    EXPECT_NEAR(s.y, (ndc_centre.y + 1.f) * 360.f, 0.05f);
}

TEST_F(DrawListTest, a_world_canvas_is_drawn_through_the_camera_with_depth_and_before_screen_canvases) {
    world.GetScene().CreateObject("Camera")->AddComponent<Camera>();
    // The high sort order would put the menu last if it counted against screen canvases; being in
    // the world must win.
    Canvas* menu = ui.MakeCanvas("Menu", 50);
    menu->render_mode = CanvasRenderMode::World;
    menu->GetTransform().SetPosition(Vec3(0.f, 0.f, -5.f));
    menu->GetTransform().SetLocalScale(Vec3(0.01f));
    ui.MakeImage("button", &menu->GetSceneObject(), Vec2(0.f), Vec2(100.f));
    ui.MakeImage("hud", nullptr, Vec2(0.f), Vec2(10.f));
    list.Build(world.GetScene());
    // Both quads are plain, yet they cannot share a call because their depth test differs.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_TRUE(list.commands[0].depth_test);
    EXPECT_FALSE(list.commands[1].depth_test);
    // The menu's centre is at the middle of the view.
    Vec2 c = (Ndc(list.vertices[0]) + Ndc(list.vertices[2])) * 0.5f;
    EXPECT_NEAR(c.x, 0.f, 1e-4f);
    EXPECT_NEAR(c.y, 0.f, 1e-4f);
}

}  // namespace
}  // namespace Tarnwick
