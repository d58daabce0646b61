/*
 * Loads content packs and checks their sprites: the default pack must give its items,
 * constructions, plants and groups a drawn icon each, and a sprite reaching outside its texture
 * must be refused. Both tests rest on the sprite's frame in texture coordinates. One turns it back
 * into pixels and counts them, the other compares it with the rectangle written in the file.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/CraftData.h"
#include "data/GroupData.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Opaque pixels inside the sprite's cell of its texture.
int OpaquePixels(const Sprite& s) {
    // Scales the frame's 0..1 coordinates to whole pixels, with the upper bounds excluded. Pixels
    // take four bytes each, and + 3 picks the alpha.
    const Texture* t = s.texture;
    SpriteFrame f = s.Frame();
    int x0 = int(f.uv_min.x * t->Width()), x1 = int(f.uv_max.x * t->Width());
    int y0 = int(f.uv_min.y * t->Height()), y1 = int(f.uv_max.y * t->Height());
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += t->Pixels()[(size_t(y) * t->Width() + x) * 4 + 3] > 200;
    return n;
}

TEST(DefaultIcons, every_definition_and_group_of_the_default_pack_has_its_own_drawn_icon) {
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    const ContentStore& store = world.GetEngine().Content();
    std::vector<std::pair<std::string, const Asset*>> icons;
    for (const char* folder : {"Items", "Constructions", "Plants"})
        for (const CraftData* d : store.LoadFolder<CraftData>(folder))
            icons.emplace_back(d->AssetId(), d->icon);
    for (const GroupData* g : store.LoadFolder<GroupData>("Groups"))
        icons.emplace_back(g->AssetId(), g->icon);
    ASSERT_GE(icons.size(), 8u);
    std::set<const Asset*> distinct;
    for (auto& [id, icon] : icons) {
        auto* sprite = dynamic_cast<const Sprite*>(icon);
        ASSERT_TRUE(sprite) << id << " has no sprite icon";
        ASSERT_TRUE(sprite->texture) << id;
        EXPECT_EQ(sprite->PixelSize(), Vec2(128.f)) << id;
        // At least a tenth of the cell must be drawn: more than 1638 of its 16384 pixels.
        EXPECT_GT(OpaquePixels(*sprite), 128 * 128 / 10) << id << " looks empty";
        // Collects asset pointers, so two definitions that share one sprite would leave the set
        // smaller than the list.
        distinct.insert(icon);
    }
    EXPECT_EQ(distinct.size(), icons.size());
}

TEST(SpriteContent, a_sprite_outside_its_texture_is_an_error_naming_the_file) {
    TempDir content;
    std::filesystem::copy_file(TestWorld::DefaultContent() / "UI/Icons/atlas.png",
                               content.Path() / "atlas.png");
    content.Write("Good.json", R"({ "$type": "Sprite", "texture": "atlas", "rect": [128, 0, 128, 128] })");
    // The atlas is 1024 pixels wide, and this cell would end at 1000 + 128 = 1128.
    content.Write("Bad.json", R"({ "$type": "Sprite", "texture": "atlas", "rect": [1000, 0, 128, 128] })");
    TestWorld world(content.Path());
    EXPECT_FALSE(world.LoadContent());
    auto& errors = world.GetEngine().Content().Errors();
    // One bad file gives exactly one error and does not keep the good sprite from loading.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("outside"), std::string::npos) << errors[0];
    auto* good = world.GetEngine().Content().Get<Sprite>("Good");
    ASSERT_TRUE(good);
    SpriteFrame f = good->Frame();
    // The second cell of the top row: v counts from the bottom of the atlas.
    float h = float(good->texture->Height());
    EXPECT_NEAR(f.uv_min.x, 128.f / 1024.f, 1e-6f);
    EXPECT_NEAR(f.uv_min.y, 1.f - 128.f / h, 1e-6f);
    EXPECT_NEAR(f.uv_max.y, 1.f, 1e-6f);
}

}  // namespace
}  // namespace Tarnwick
