#include "creatures/AnimalAnim.h"

#include "creatures/Animal.h"
#include "game/TheGame.h"
#include "world/Selectable.h"

namespace Tarnwick {

void AnimalAnim::Start() {
    select = GetComponent<Selectable>();
    animal = GetComponent<Animal>();
    if (Animal* a = animal.Get()) {
        a->onAttack.Add(this, [this] { Trigger("Attack"); });
        a->onDamaged.Add(this, [this] { Trigger("Damaged"); });
        a->onDeath.Add(this, [this] { Trigger("Death"); });
    }
}

void AnimalAnim::Update() {
    TheGame* game = TheGame::Get();
    Selectable* s = select.Get();
    animator_enabled = !(game && game->IsPaused()) && (!s || s->AreScriptsActive());
    Animal* a = animal.Get();
    if (!animator_enabled || !a) return;
    move = a->IsMoving() && a->is_active;
    run = a->IsMoving() && a->is_running && a->is_active;
}

void AnimalAnim::Trigger(std::string_view name) {
    last_trigger = name;
}

}  // namespace Tarnwick
