/*
 * Checks that unload handlers are told of a content store before it goes, while its assets can
 * still be looked up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ContentStore.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

TEST(ContentUnload, HandlersHearOfEveryStoreBeforeItGoes) {
    static std::vector<const ContentStore*> gone;
    static bool assets_alive = false;
    static const ContentStore* watched = nullptr;
    // Nothing here removes the handler again, so it may run after this test ends; what it writes
    // to is therefore static, not local.
    ContentStore::AddUnloadHandler([](const ContentStore& store) {
        gone.push_back(&store);
        if (&store == watched) assets_alive = store.Find("Project") != nullptr;
    });
    TempDir dir;
    dir.Write("Project.json", R"({"$type": "ProjectSettings", "title": "x"})");
    {
        ContentStore store(dir.Path());
        ASSERT_TRUE(store.LoadAll());
        watched = &store;
    }
    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(gone.back(), watched);
    EXPECT_TRUE(assets_alive);
    watched = nullptr;
}

}  // namespace
}  // namespace Tarnwick
