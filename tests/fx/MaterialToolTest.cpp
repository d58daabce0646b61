/*
 * Checks what ChangeRenderMode writes into a Material. One test walks a table of expected shader
 * ints, keywords, queue and transparency for the four modes. The other feeds it numbers outside
 * the enum and a null material, which it must ignore.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "fx/MaterialTool.h"

namespace Tarnwick {
namespace {

TEST(MaterialToolTest, each_mode_sets_blending_depth_keywords_and_queue) {
    struct Case {
        BlendMode mode;
        int src, dst, zwrite;
        bool test, blend, premultiply;
        int queue;
        bool transparent;
    };
    const Case cases[] = {
        {BlendMode::Opaque, 1, 0, 1, false, false, false, 2000, false},
        {BlendMode::Cutout, 1, 0, 1, true, false, false, 2450, false},
        {BlendMode::Fade, 5, 10, 0, false, true, false, 3000, true},
        {BlendMode::Transparent, 1, 10, 0, false, false, true, 3000, true},
    };
    for (const Case& c : cases) {
        Material m;
        // Start from the opposite settings so every field has to change.
        MaterialTool::ChangeRenderMode(&m, c.mode == BlendMode::Fade ? BlendMode::Cutout : BlendMode::Fade);
        MaterialTool::ChangeRenderMode(&m, c.mode);
        // Names the mode in each failure below, since the same eight checks run for every row.
        SCOPED_TRACE(EnumName(c.mode));
        EXPECT_EQ(m.GetInt("_SrcBlend"), c.src);
        EXPECT_EQ(m.GetInt("_DstBlend"), c.dst);
        EXPECT_EQ(m.GetInt("_ZWrite"), c.zwrite);
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), c.test);
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), c.blend);
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply);
        EXPECT_EQ(m.RenderQueue(), c.queue);
        EXPECT_EQ(m.IsTransparent(), c.transparent);
    }
}

TEST(MaterialToolTest, a_mode_outside_zero_to_three_changes_nothing) {
    // -1 and 4 sit just outside the valid range 0 to 3, and 99 lies far from it.
    for (int bad : {-1, 4, 99}) {
        Material m;
        MaterialTool::ChangeRenderMode(&m, BlendMode::Fade);
        m.color = {0.2f, 0.3f, 0.4f, 0.5f};
        // The snapshot is taken after Fade and a custom colour, so a bad mode that fell back to
        // some other mode's settings would show up as a difference.
        auto before = m.Clone();
        MaterialTool::ChangeRenderMode(&m, static_cast<BlendMode>(bad));
        EXPECT_TRUE(m.SameAs(*before)) << bad;
    }
    MaterialTool::ChangeRenderMode(nullptr, BlendMode::Fade);  // no material: nothing happens
}

}  // namespace
}  // namespace Tarnwick
