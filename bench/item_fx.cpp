// Item feedback effects: the merge markers of 2,000 world objects around the player in the
// Meadow (half of them fires, half resources), per frame, while nothing is selected and while
// wood is selected (1,000 markers shown). The figure is the frame with markers minus the same
// frame without them.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "BenchClock.h"
#include "GameTypes.h"
#include "data/GameData.h"
#include "engine/content/ContentStore.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "fx/ItemMergeFX.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveSystem.h"
#include "ui/InventoryBar.h"
#include "data/GroupData.h"
#include "world/Selectable.h"

namespace Tarnwick {
namespace {
namespace fs = std::filesystem;

struct Figures {
    double idle_ms = 0, selected_ms = 0;
    size_t markers = 0;
};

Figures FrameMs(int objects, bool markers) {
    SaveSystem::Reset();
    PlayerData::Unload();
    fs::path data = fs::temp_directory_path() / "tarnwick-bench-item-fx";
    fs::remove_all(data);
    EngineConfig config;
    config.content_dir = TARNWICK_SOURCE_DIR "/content";
    config.data_dir = data;
    config.seed = 5;
    Figures f;
    {
        Engine engine(config);
        engine.LoadContent();
        engine.LoadScene("Meadow");
        engine.RunFrames(2);
        auto* game = const_cast<GameData*>(GameData::Get());
        const Template* merge_fx = game ? game->item_merge_fx : nullptr;
        if (game && !markers) game->item_merge_fx = nullptr;
        // Objects of the groups that wood merges with (fires) and that it does not (resources).
        const GroupData* groups[] = {engine.Content().Get<GroupData>("Groups/fire"),
                                     engine.Content().Get<GroupData>("Groups/resource")};
        Vec3 centre(0.f);
        if (PlayerCharacter* p = PlayerCharacter::Get()) centre = p->GetTransform().Position();
        Scene& scene = engine.CurrentScene();
        for (int i = 0; i < objects; ++i) {
            // A sunflower spiral of radius 25 m: inside every object's active range.
            float r = 25.f * std::sqrt((i + 0.5f) / objects), a = i * 2.39996f;
            SceneObject* o = scene.CreateObject("Thing");
            o->GetTransform().SetPosition(centre + Vec3(r * std::cos(a), 0.f, r * std::sin(a)));
            o->AddComponent<Selectable>()->AddGroup(groups[i % 2]);
        }
        engine.RunFrames(120);
        f.markers = scene.FindComponents<ItemMergeFX>().size();
        constexpr int kFrames = 400;
        double start = Bench::NowMs();
        engine.RunFrames(kFrames);
        f.idle_ms = (Bench::NowMs() - start) / kFrames;
        PlayerData::Get()->AddItemAt("wood", 0, 5, 0.f);
        engine.RunFrames(10);
        if (InventoryBar* bar = InventoryBar::Get()) bar->selected_slot = 0;
        engine.RunFrames(10);
        start = Bench::NowMs();
        engine.RunFrames(kFrames);
        f.selected_ms = (Bench::NowMs() - start) / kFrames;
        if (game) game->item_merge_fx = merge_fx;
    }
    PlayerData::Unload();
    SaveSystem::Reset();
    fs::remove_all(data);
    return f;
}

}  // namespace
}  // namespace Tarnwick

int main() {
    using namespace Tarnwick;
    RegisterGameTypes();
    char figure[64];
    // Best of three of each, against the noise of a shared machine.
    Figures with{1e9, 1e9, 0}, without{1e9, 1e9, 0};
    for (int round = 0; round < 3; ++round) {
        Figures a = FrameMs(2000, true), b = FrameMs(2000, false);
        with.idle_ms = std::min(with.idle_ms, a.idle_ms);
        with.selected_ms = std::min(with.selected_ms, a.selected_ms);
        with.markers = a.markers;
        without.idle_ms = std::min(without.idle_ms, b.idle_ms);
        without.selected_ms = std::min(without.selected_ms, b.selected_ms);
    }
    const double idle = with.idle_ms - without.idle_ms, selected = with.selected_ms - without.selected_ms;
    std::snprintf(figure, sizeof figure, "%.3f ms, %zu markers", idle, with.markers);
    Bench::Report("merge markers of 2,000 selectables, nothing selected", figure, "under 0.3 ms", idle < 0.3);
    std::snprintf(figure, sizeof figure, "%.3f ms", selected);
    Bench::Report("merge markers of 2,000 selectables, wood selected", figure, "reference", true);
    return 0;
}
