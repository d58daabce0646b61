#include "SoakRun.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "creatures/Animal.h"
#include "creatures/Bird.h"
#include "actions/MAction.h"
#include "actions/SAction.h"
#include "data/AttributeData.h"
#include "data/ItemData.h"
#include "engine/content/ContentStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRenderer.h"
#include "game/SceneExit.h"
#include "game/SceneNav.h"
#include "game/TheGame.h"
#include "player/PlayerCharacter.h"
#include "state/PlayerData.h"
#include "state/SaveFormat.h"
#include "state/SaveSystem.h"
#include "support/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "ui/EquipBar.h"
#include "ui/InventoryBar.h"
#include "ui/ItemSlot.h"
#include "ui/StorageBar.h"
#include "world/Construction.h"
#include "world/Item.h"
#include "world/Plant.h"
#include "world/Selectable.h"
#include "world/Destructible.h"
#include "world/Trap.h"

namespace Tarnwick {

namespace {
constexpr int kWidth = 1280, kHeight = 720;
// A drawn soak renders small: the software renderer's cost grows with the pixels, and the draw
// paths are the same at any size (input still spans the full screen).
constexpr int kDrawWidth = 320, kDrawHeight = 180;

// Steps while its object lives; a step after the object or the probe was destroyed is the fault
// the soak looks for.
class SoakProbe : public Component {
public:
    static void Describe(Fields<SoakProbe>&) {}
    static inline std::string fault;

protected:
    void Update() override {
        uint64_t frame = Engine::Current()->FrameCount();
        if (IsRemoved()) fault = "a removed component on '" + GetSceneObject().Name() + "' still steps";
        // Destruction happens at the end of the frame it was due in: a step in a later frame is a leak.
        if (GetSceneObject().IsDestroying()) {
            if (destroying_since_ == 0) destroying_since_ = frame + 1;
            else if (frame > destroying_since_)
                fault = "a component of the destroyed object '" + GetSceneObject().Name() + "' still steps";
        }
    }

private:
    uint64_t destroying_since_ = 0;
};

// Keeps every library loaded so far mapped until the process ends. The graphics driver is
// unloaded at exit otherwise, and the leak checker could then not name the library of its own
// leaks, which tests/soak/lsan.supp suppresses by library name.
void KeepLibrariesLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

const bool registered = [] {
    TypeRegistry::Get().AddComponent<SoakProbe>("SoakProbe");
    return true;
}();

const ItemData* AnyItemData(SoakRun& s) {
    const auto& all = ItemData::GetAll();
    return all.empty() ? nullptr : all[s.Int(0, static_cast<int>(all.size()) - 1)];
}

template <typename T>
T* AnyOf(SoakRun& s, const std::vector<T*>& list) {
    return list.empty() ? nullptr : list[s.Int(0, static_cast<int>(list.size()) - 1)];
}

void Tap(SoakRun& s, int id, int hold_frames) {
    auto p = s.AnyPoint();
    Input::TouchDown(id, {p.x, p.y});
    s.Later(hold_frames, [id] { Input::TouchUp(id); });
}

// A tap or a click on a square of one of the slot bars, where a player's finger would land.
void TapSlot(SoakRun& s) {
    SlotBar* bars[] = {InventoryBar::Get(), EquipBar::Get(), StorageBar::Get()};
    SlotBar* bar = bars[s.Int(0, 2)];
    if (!bar || bar->slots.empty()) return;
    ItemSlot* slot = bar->GetSlot(s.Int(0, static_cast<int>(bar->slots.size()) - 1));
    RectTransform* rect = slot ? slot->GetRect() : nullptr;
    Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    if (!canvas) return;
    Vec2 local(canvas->GetTransform().WorldToLocal() * Vec4(rect->WorldCenter(), 1.f));
    Vec2 p(0.f);
    if (!canvas->CanvasToScreen(local, p)) return;
    int button = s.Int(0, 3) == 0 ? 1 : 0;
    int hold = s.Int(0, 5) == 0 ? s.Int(30, 40) : s.Int(1, 4);
    if (s.Int(0, 1)) {
        Input::TouchDown(3, p);
        s.Later(hold, [] { Input::TouchUp(3); });
    } else {
        Input::SetPointer(p);
        Input::SetMouseButton(button, true);
        s.Later(hold, [button] { Input::SetMouseButton(button, false); });
    }
}

// Opens the storage panel on a box of the record, a box id no record has, or none.
void OpenBox(SoakRun& s) {
    StorageBar* bar = StorageBar::Get();
    PlayerData* pdata = PlayerData::Get();
    if (!bar || !pdata) return;
    std::string uid;
    if (pdata->stored_items && !pdata->stored_items->Empty() && s.Int(0, 1)) {
        int pick = s.Int(0, pdata->stored_items->Count() - 1);
        for (auto& [key, box] : *pdata->stored_items)
            if (pick-- == 0) uid = key;
    } else if (s.Int(0, 2)) {
        uid = "soak_box";
    }
    bar->ShowStorage(uid, s.Int(-2, 14));
}

void Drag(SoakRun& s, int id) {
    auto a = s.AnyPoint(), b = s.AnyPoint();
    int steps = s.Int(2, 40);
    Input::TouchDown(id, {a.x, a.y});
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / steps;
        s.Later(i, [=] { Input::TouchMove(id, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}); });
    }
    s.Later(steps + 1, [id] { Input::TouchUp(id); });
}

void Pinch(SoakRun& s) {
    auto c = s.AnyPoint();
    float from = s.Float(5.f, 400.f), to = s.Float(5.f, 400.f);
    int steps = s.Int(2, 30);
    Input::TouchDown(10, {c.x - from, c.y});
    Input::TouchDown(11, {c.x + from, c.y});
    for (int i = 1; i <= steps; ++i) {
        float d = from + (to - from) * float(i) / steps;
        s.Later(i, [=] {
            Input::TouchMove(10, {c.x - d, c.y});
            Input::TouchMove(11, {c.x + d, c.y});
        });
    }
    s.Later(steps + 1, [] {
        Input::TouchUp(10);
        Input::TouchUp(11);
    });
}

void MouseDrag(SoakRun& s) {
    int button = s.Int(0, Input::kButtons - 1);
    auto a = s.AnyPoint(), b = s.AnyPoint();
    int steps = s.Int(1, 30);
    Input::SetPointer({a.x, a.y});
    Input::SetMouseButton(button, true);
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / steps;
        s.Later(i, [=] { Input::SetPointer({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}); });
    }
    s.Later(steps + 1, [button] { Input::SetMouseButton(button, false); });
}

void PressKey(SoakRun& s) {
    Key key = static_cast<Key>(s.Int(1, static_cast<int>(Key::Count) - 1));
    Input::SetKey(key, true);
    s.Later(s.Int(1, 90), [key] { Input::SetKey(key, false); });
}

void TakeItem(SoakRun& s) {
    PlayerCharacter* pc = PlayerCharacter::Get();
    Item* item = AnyOf(s, Item::GetAll());
    if (!item) return;
    if (pc && s.Int(0, 1)) pc->TakeItem(item);
    else item->TakeItem();
}

void DropItem(SoakRun& s) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    int slot = s.Int(-1, PlayerData::inventory_size);
    InventoryItemRef ref = pdata->GetItemSlot(slot);
    if (!ref || ref->quantity <= 0) return;
    const ItemData* data = ItemData::Get(ref->item_id);
    if (!data || !data->CanBeDropped()) return;
    Vec3 pos{0.f};
    if (PlayerCharacter* pc = PlayerCharacter::Get()) pos = pc->GetSceneObject().GetTransform().Position();
    pos += Vec3{s.Float(-3.f, 3.f), 0.f, s.Float(-3.f, 3.f)};
    int quantity = ref->quantity;
    float durability = ref->durability;
    if (Item::Create(data, pos, quantity, durability)) pdata->RemoveItemAt(slot, quantity);
}

void GiveItem(SoakRun& s) {
    PlayerData* pdata = PlayerData::Get();
    const ItemData* data = AnyItemData(s);
    if (!pdata || !data) return;
    int quantity = s.Int(0, 3) == 0 ? s.Int(-5, 1000) : s.Int(1, 5);
    // AddItem stacks without a limit: the game asks CanTakeItem first, and so does this.
    if (pdata->CanTakeItem(data->id, quantity)) pdata->AddItem(data->id, quantity, data->durability);
}

void RemoveItem(SoakRun& s) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    if (s.Int(0, 1)) {
        pdata->RemoveItemAt(s.Int(-1, PlayerData::inventory_size), s.Int(-2, 50));
    } else if (const ItemData* data = AnyItemData(s)) {
        pdata->RemoveItem(data->id, s.Int(-2, 50));
    }
}

void EquipOrSwap(SoakRun& s) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    int islot = s.Int(-1, PlayerData::inventory_size), eslot = s.Int(-1, 4);
    switch (s.Int(0, 2)) {
        case 0: pdata->EquipItemTo(islot, eslot); break;
        case 1: pdata->UnequipItemTo(eslot, islot); break;
        default: pdata->SwapItemSlots(islot, s.Int(-1, PlayerData::inventory_size)); break;
    }
}

void DropFromWorld(SoakRun& s) {
    Item* item = AnyOf(s, Item::GetAll());
    if (item) item->DestroyItem();
}

void ProbeSomething(SoakRun& s) {
    Item* item = AnyOf(s, Item::GetAll());
    if (item && !item->GetSceneObject().GetComponent<SoakProbe>())
        item->GetSceneObject().AddComponent<SoakProbe>();
}

void SaveGame(SoakRun&) {
    if (TheGame* game = TheGame::Get()) game->Save();
}

void LoadGame(SoakRun& s) {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return;
    std::string name = pdata->filename;
    if (TheGame* game = TheGame::Get()) game->Save();
    PlayerData::player_data.reset();
    SaveSystem::Unload();
    PlayerData::Load(name);
    SceneNav::RestartLevel();
}

void ChangeScene(SoakRun& s) {
    SceneNav::GoTo(SceneNav::GetCurrentScene());
}

// Creatures: a hit on an animal or a bird, an order to an animal, a trap sprung or re-armed.
void HurtCreature(SoakRun& s) {
    Scene& scene = Engine::Current()->CurrentScene();
    std::vector<Destructible*> targets;
    for (Animal* a : scene.FindComponents<Animal>())
        if (Destructible* d = a->destruct.Get()) targets.push_back(d);
    for (Bird* b : scene.FindComponents<Bird>())
        if (Destructible* d = b->destruct.Get()) targets.push_back(d);
    if (Destructible* d = AnyOf(s, targets)) d->TakeDamage(s.Int(1, 30));
}

void OrderAnimal(SoakRun& s) {
    Animal* a = AnyOf(s, Engine::Current()->CurrentScene().FindComponents<Animal>());
    if (!a) return;
    PlayerCharacter* pc = PlayerCharacter::Get();
    switch (s.Int(0, 4)) {
        case 0: a->AttackTarget(pc); break;
        case 1: a->EscapeTarget(pc); break;
        case 2: {
            // One draw per statement: the order of arguments is not fixed, the soak's draws must be.
            const float x = s.Float(-8.f, 8.f);
            const float z = s.Float(-8.f, 8.f);
            const bool run = s.Int(0, 1) == 1;
            a->MoveToCustomTarget(a->start_pos + Vec3(x, 0.f, z), run);
            break;
        }
        case 3: a->ResumeNormalBehavior(); break;
        default: if (a->ai_disabled) a->EnableAI(); else a->DisableAI(); break;
    }
}

void SpringOrArmTrap(SoakRun& s) {
    Trap* t = AnyOf(s, Engine::Current()->CurrentScene().FindComponents<Trap>());
    if (!t) return;
    if (t->IsActive()) {
        Animal* a = AnyOf(s, Engine::Current()->CurrentScene().FindComponents<Animal>());
        t->Trigger(a ? &a->GetSceneObject() : nullptr);
    } else {
        t->Activate();
    }
}

void PauseOrUnpause(SoakRun& s) {
    TheGame* game = TheGame::Get();
    if (!game) return;
    if (game->IsPaused()) game->Unpause();
    else if (s.Int(0, 3) == 0) game->Pause();
}


// An action of the pack's catalogue run as its menus and merges run it: on a random slot whose
// item lists it, or a random object that lists it, asked again just before it is done.
void CatalogueAction(SoakRun& s, const std::string& name) {
    const SAction* action = s.GetEngine().Content().Get<SAction>("Actions/" + name);
    PlayerCharacter* pc = PlayerCharacter::Get();
    PlayerData* pdata = PlayerData::Get();
    if (!action || !pc || !pdata) return;
    auto lists = [action](const std::vector<const SAction*>& actions) {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    std::vector<Selectable*> objects;
    for (Selectable* o : Selectable::GetAllActive())
        if (o && lists(o->actions)) objects.push_back(o);
    struct Place {
        ItemSlotType type;
        int index;
        InventoryItemRef record;
    };
    std::vector<Place> places;
    for (int i = 0; i < PlayerData::inventory_size; ++i)
        if (InventoryItemRef r = pdata->GetItemSlot(i))
            if (const ItemData* d = ItemData::Get(r->item_id); d && lists(d->actions))
                places.push_back({ItemSlotType::Inventory, i, r});
    for (int i = 0; i < 4; ++i)
        if (InventoryItemRef r = pdata->GetEquippedItemSlot(i))
            if (const ItemData* d = ItemData::Get(r->item_id); d && lists(d->actions))
                places.push_back({ItemSlotType::Equipment, i, r});
    if (!places.empty() && (objects.empty() || s.Int(0, 1))) {
        const Place& p = places[s.Int(0, static_cast<int>(places.size()) - 1)];
        SceneObject* o = s.GetEngine().CurrentScene().CreateObject("SoakSlot");
        auto* slot = o->AddComponent<ItemSlot>();
        slot->type = p.type;
        slot->index = p.index;
        slot->SetSlot(ItemData::Get(p.record->item_id), p.record->quantity, p.record->durability, false);
        auto* merge = dynamic_cast<const MAction*>(action);
        Selectable* target = merge ? Selectable::GetNearestGroup(merge->merge_target, pc->GetTransform().Position()) : nullptr;
        if (target && merge->CanDoAction(pc, target)) {
            merge->DoAction(pc, slot, target);
        } else if (action->CanDoAction(pc, slot)) {
            action->DoAction(pc, slot);
        }
        s.GetEngine().CurrentScene().Destroy(o);
    } else if (!objects.empty()) {
        Selectable* target = objects[s.Int(0, static_cast<int>(objects.size()) - 1)];
        if (action->CanDoAction(pc, target)) action->DoAction(pc, target);
    }
}
}  // namespace

// Every later operation of the game adds its row here.
const std::vector<SoakRun::Action>& SoakRun::Table() {
    static const std::vector<Action> table = {
        {"tap", 30, [](SoakRun& s) { Tap(s, 0, s.Int(1, 8)); }},
        {"long press", 6, [](SoakRun& s) { Tap(s, 0, s.Int(40, 120)); }},
        {"drag", 12, [](SoakRun& s) { Drag(s, 0); }},
        {"pinch", 5, Pinch},
        {"mouse click", 10,
         [](SoakRun& s) {
             auto p = s.AnyPoint();
             int b = s.Int(0, Input::kButtons - 1);
             Input::SetPointer({p.x, p.y});
             Input::SetMouseButton(b, true);
             s.Later(s.Int(1, 10), [b] { Input::SetMouseButton(b, false); });
         }},
        {"mouse drag", 5, MouseDrag},
        {"key", 12, PressKey},
        {"wheel", 6, [](SoakRun& s) { Input::AddScroll({0.f, s.Float(-20.f, 20.f)}); }},
        {"bar click", 14, TapSlot},
        {"open a box", 1, OpenBox},
        {"take", 6, TakeItem},
        {"drop", 4, DropItem},
        {"give", 4, GiveItem},
        {"remove", 2, RemoveItem},
        {"equip or swap", 4, EquipOrSwap},
        {"destroy a world item", 1, DropFromWorld},
        {"probe an item", 2, ProbeSomething},
        {"pause", 1, PauseOrUnpause},
        {"save", 1, SaveGame},
        {"load", 1, LoadGame},
        {"scene change", 1, ChangeScene},
        // Through a scene exit (into the Shore and back): the character steps into it, or it is taken at once.
        {"take a scene exit", 1,
         [](SoakRun& s) {
             SceneExit* exit = AnyOf(s, Engine::Current()->CurrentScene().FindComponents<SceneExit>());
             PlayerCharacter* pc = PlayerCharacter::Get();
             if (!exit) return;
             if (pc && s.Int(0, 1) == 0) {
                 pc->Teleport(exit->GetTransform().Position());
             } else {
                 exit->Leave();
             }
         }},
        {"hurt a creature", 2, HurtCreature},
        {"order an animal", 2, OrderAnimal},
        {"spring or arm a trap", 1, SpringOrArmTrap},
        {"action add fuel", 1, [](SoakRun& s) { CatalogueAction(s, "add_fuel"); }},
        {"action build", 1, [](SoakRun& s) { CatalogueAction(s, "build"); }},
        {"action carve", 1, [](SoakRun& s) { CatalogueAction(s, "carve"); }},
        {"action chop", 1, [](SoakRun& s) { CatalogueAction(s, "chop"); }},
        {"action cook", 1, [](SoakRun& s) { CatalogueAction(s, "cook"); }},
        {"action cut grass", 1, [](SoakRun& s) { CatalogueAction(s, "cut_grass"); }},
        {"action cut up", 1, [](SoakRun& s) { CatalogueAction(s, "cut_up"); }},
        {"action dig", 1, [](SoakRun& s) { CatalogueAction(s, "dig"); }},
        {"action dig here", 1, [](SoakRun& s) { CatalogueAction(s, "dig_here"); }},
        {"action drink", 1, [](SoakRun& s) { CatalogueAction(s, "drink"); }},
        {"action drop", 1, [](SoakRun& s) { CatalogueAction(s, "drop"); }},
        {"action eat", 1, [](SoakRun& s) { CatalogueAction(s, "eat"); }},
        {"action equip", 1, [](SoakRun& s) { CatalogueAction(s, "equip"); }},
        {"action fill", 1, [](SoakRun& s) { CatalogueAction(s, "fill"); }},
        {"action fish", 1, [](SoakRun& s) { CatalogueAction(s, "fish"); }},
        {"action harvest", 1, [](SoakRun& s) { CatalogueAction(s, "harvest"); }},
        {"action plant", 1, [](SoakRun& s) { CatalogueAction(s, "plant"); }},
        {"action read", 1, [](SoakRun& s) { CatalogueAction(s, "read"); }},
        {"action refill", 1, [](SoakRun& s) { CatalogueAction(s, "refill"); }},
        {"action sleep", 1, [](SoakRun& s) { CatalogueAction(s, "sleep"); }},
        {"action split", 1, [](SoakRun& s) { CatalogueAction(s, "split"); }},
        {"action take", 1, [](SoakRun& s) { CatalogueAction(s, "take"); }},
        {"action water", 1, [](SoakRun& s) { CatalogueAction(s, "water"); }},
    };
    return table;
}

SoakRun::SoakRun(SoakOptions options) : options_(options) {
    rng.seed(options.seed);
    data_ = std::make_unique<TempDir>();
    EngineConfig config;
    config.content_dir = TestWorld::DefaultContent();
    config.data_dir = data_->Path();
    config.seed = options.seed;
    engine_ = std::make_unique<Engine>(config);
}

// The offscreen window and renderers of a rendered soak.
struct SoakRun::Display {
    Window window;
    GLRenderer renderer;
    UIRenderer ui;
};

SoakRun::~SoakRun() {
    engine_.reset();
    display_.reset();
    PlayerData::player_data.reset();
    SaveSystem::Reset();
}

uint64_t SoakRun::Frames() const { return engine_->FrameCount(); }

SoakRun::Point SoakRun::AnyPoint() {
    return {Float(-0.2f * kWidth, 1.2f * kWidth), Float(-0.2f * kHeight, 1.2f * kHeight)};
}

void SoakRun::Later(int frames, std::function<void()> fn) {
    Pending p{engine_->FrameCount() + static_cast<uint64_t>(std::max(frames, 0)), std::move(fn)};
    // Kept in frame order; most entries go near the end.
    auto it = pending_.end();
    while (it != pending_.begin() && std::prev(it)->frame > p.frame) --it;
    pending_.insert(it, std::move(p));
}

void SoakRun::Fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    failure_ = what;
}

std::string SoakRun::SaveLoadSaveDiff() {
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return {};
    std::string first = SaveFormat::Write(*pdata);
    std::string error;
    auto back = SaveFormat::Read(first, error);
    if (!back) return "the game's own save does not read back: " + error;
    back->last_save = pdata->last_save;
    std::string second = SaveFormat::Write(*back);
    if (second != first) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        return "save, load and save differ at byte " + std::to_string(at) + " (" + std::to_string(first.size()) +
               " and " + std::to_string(second.size()) + " bytes)";
    }
    return {};
}

void SoakRun::Check(const char* when) {
    ++checks_;
    auto fail = [&](const std::string& m) { Fail(std::string(when) + ": " + m); };
    PlayerData* pdata = PlayerData::Get();
    if (!pdata) return fail("no player state");
    // Quantities and definitions.
    auto slots = [&](const char* what, const SavedMap<int, InventoryItemRef>& map) {
        if (!map) return;
        for (const auto& [slot, ref] : *map) {
            if (!ref) continue;
            std::string at = std::string(what) + " slot " + std::to_string(slot);
            if (ref->quantity < 0) fail(at + " holds " + std::to_string(ref->quantity) + " of " + ref->item_id);
            if (ref->quantity > 0 && !ItemData::Get(ref->item_id))
                fail(at + " holds '" + ref->item_id + "', which has no definition");
            if (!std::isfinite(ref->durability)) fail(at + " has a durability that is not a number");
        }
    };
    slots("inventory", pdata->inventory);
    slots("equipment", pdata->equipped_items);
    if (pdata->dropped_items)
        for (const auto& [uid, d] : *pdata->dropped_items)
            if (d && d->quantity <= 0) fail("the dropped item " + uid + " has quantity " + std::to_string(d->quantity));
    // Attributes within their bounds.
    if (pdata->attributes) {
        for (const AttributeData* a : engine_->Content().LoadFolder<AttributeData>("Attributes")) {
            if (!pdata->HasAttribute(a->type)) continue;
            float v = pdata->GetAttributeValue(a->type);
            if (!std::isfinite(v) || v < 0.f || v > a->max_value)
                fail("the attribute " + a->title + " is " + std::to_string(v) + ", outside 0 to " +
                     std::to_string(a->max_value));
        }
    }
    if (!std::isfinite(pdata->day_time) || pdata->day_time < 0.f || pdata->day_time >= 24.f)
        fail("the time of day is " + std::to_string(pdata->day_time));
    if (pdata->day < 1) fail("the day is " + std::to_string(pdata->day));
    // Records of the active scene against their live objects.
    const std::string scene = SceneNav::GetCurrentScene();
    if (pdata->dropped_items) {
        for (const auto& [uid, d] : *pdata->dropped_items) {
            if (!d || d->scene != scene) continue;
            const ItemData* data = ItemData::Get(d->item_id);
            if (data && data->CanBeDropped() && !Item::GetByUID(uid))
                fail("the dropped item record " + uid + " (" + d->item_id + ") has no live object");
        }
    }
    for (Item* item : Item::GetAll()) {
        if (!item->was_dropped || item->IsTaken()) continue;
        if (!pdata->GetDroppedItem(item->GetUID()))
            fail("the dropped item object " + item->GetUID() + " has no record");
    }
    if (pdata->built_constructions)
        for (const auto& [uid, c] : *pdata->built_constructions)
            if (c && c->scene == scene && !Construction::GetByUID(uid))
                fail("the construction record " + uid + " has no live object");
    if (pdata->sowed_plants)
        for (const auto& [uid, p] : *pdata->sowed_plants)
            if (p && p->scene == scene && !Plant::GetByUID(uid)) fail("the plant record " + uid + " has no live object");
    // No object listed twice.
    auto unique = [&](const char* what, const auto& list) {
        std::set<const void*> seen;
        for (const auto* x : list)
            if (!seen.insert(x).second) fail(std::string("an object is listed twice among the ") + what);
    };
    unique("selectables", Selectable::GetAll());
    unique("active selectables", Selectable::GetAllActive());
    unique("items", Item::GetAll());
    unique("constructions", Construction::GetAll());
    unique("plants", Plant::GetAll());
    for (const Selectable* s : Selectable::GetAll())
        if (s->IsRemoved()) fail("a destroyed selectable is still listed");
    if (std::string diff = SaveLoadSaveDiff(); !diff.empty()) fail(diff);
    if (options_.verbose)
        std::printf("soak: %s, frame %llu, day %d %.2f h, %zu items\n", when,
                    static_cast<unsigned long long>(engine_->FrameCount()), pdata->day, pdata->day_time,
                    Item::GetAll().size());
}

// Draws the current frame as the game does; false when a frame cannot be drawn.
bool SoakRun::Draw() {
    Display& d = *display_;
    if (!d.window.PollEvents()) return false;
    Scene& scene = engine_->CurrentScene();
    const int w = d.window.PixelWidth(), h = d.window.PixelHeight();
    RenderWorld& world = scene.GetSystem<RenderWorld>();
    if (Camera* cam = scene.FindComponent<Camera>()) d.renderer.Render(world, *cam, w, h);
    else d.renderer.Clear(world.sky_color, w, h);
    d.ui.Render(scene, w, h);
    d.renderer.Present(w, h);
    d.window.Swap();
    return true;
}

int SoakRun::Run() {
    if (options_.render) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        display_ = std::make_unique<Display>();
        std::string error;
        if (!display_->window.Open("soak", kDrawWidth, kDrawHeight, false, error) || !display_->renderer.Init(error) ||
            !display_->ui.Init(error)) {
            std::fprintf(stderr, "soak: cannot render: %s\n", error.c_str());
            return 1;
        }
        KeepLibrariesLoaded();
    }
    SoakProbe::fault.clear();
    PlayerData::player_data.reset();
    SaveSystem::Reset();
    Input::Reset();
    Input::SetScreenSize(kWidth, kHeight);
    if (!engine_->LoadContent()) {
        for (auto& e : engine_->Content().Errors()) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "soak: the default content has errors\n");
        return 1;
    }
    std::string scene_loaded;
    bool check_after_start = false;
    engine_->on_scene_loaded = [&](Scene& scene) {
        scene_loaded = scene.Name();
    };
    if (!engine_->LoadScene("Meadow")) {
        std::fprintf(stderr, "soak: no scene Meadow\n");
        return 1;
    }
    int total_weight = 0;
    for (const Action& a : Table()) total_weight += a.weight;

    hours_done_ = 0;
    float last_time = -1.f;
    int last_day = 0;
    const auto started = std::chrono::steady_clock::now();
    auto out_of_time = [&] {
        return options_.minutes > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >=
                   options_.minutes * 60;
    };
    while (!failed_ && hours_done_ < options_.hours &&
           (options_.frames == 0 || engine_->FrameCount() < options_.frames) && !out_of_time()) {
        if (TheGame* game = TheGame::Get(); game && game->speed_multiplier != options_.speed)
            game->SetGameSpeedMultiplier(options_.speed);
        while (!pending_.empty() && pending_.front().frame <= engine_->FrameCount()) {
            auto fn = std::move(pending_.front().fn);
            pending_.pop_front();
            fn();
        }
        scene_loaded.clear();
        // About one action every six frames.
        if (Int(0, 5) == 0) {
            int pick = Int(0, total_weight - 1);
            for (const Action& a : Table()) {
                if ((pick -= a.weight) < 0) {
                    last_action_ = a.name;
                    a.run(*this);
                    ++actions_done_;
                    break;
                }
            }
        }
        // A scene an action loaded starts in the coming frame; one that a frame asked for (a
        // HUD button, a timed routine) is built at that frame's end and starts in the next one.
        const bool loaded_before_frame = !scene_loaded.empty();
        engine_->Frame();
        if (display_ && !Draw()) Fail("the window closed");
        if (!SoakProbe::fault.empty()) Fail(SoakProbe::fault);
        if (loaded_before_frame || check_after_start) Check("after loading the scene");
        check_after_start = !loaded_before_frame && !scene_loaded.empty();
        PlayerData* pdata = PlayerData::Get();
        if (!pdata) continue;
        if (last_time >= 0.f) {
            double step = (pdata->day - last_day) * 24.0 + (pdata->day_time - last_time);
            // A load or a restart can put the clock back; only forward time counts.
            if (step > 0 && step < 24) hours_done_ += step;
            // A scene built at this frame's end has not started: its saved objects come back in
            // its first frame, and the check after loading looks at it then. (A load from the
            // HUD moves the clock to the saved hour in that very frame.)
            const bool unstarted = check_after_start;
            if (!unstarted && (std::floor(pdata->day_time) != std::floor(last_time) || pdata->day != last_day))
                Check("on the hour");
        }
        last_time = pdata->day_time;
        last_day = pdata->day;
    }
    engine_->on_scene_loaded = nullptr;
    if (display_ && !options_.screenshot.empty()) {
        int w = 0, h = 0;
        std::vector<uint8_t> px = display_->renderer.ReadPixels(w, h);
        std::string error;
        if (!Screenshot::WritePng(options_.screenshot, w, h, px, error))
            std::fprintf(stderr, "soak: %s\n", error.c_str());
    }
    if (failed_) {
        std::fprintf(stderr, "soak: FAILED with --seed %llu at frame %llu (last action: %s): %s\n",
                     static_cast<unsigned long long>(options_.seed),
                     static_cast<unsigned long long>(engine_->FrameCount()), last_action_.c_str(), failure_.c_str());
        return 1;
    }
    return 0;
}

}  // namespace Tarnwick
