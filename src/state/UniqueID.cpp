/*
 * Makes random string ids, keeps an integer in the player record under a component's id, and finds
 * live scene objects through one static table shared by all components. OnCreate enters a
 * component in that table and OnRemove takes the entry out.
 */
#include "state/UniqueID.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "state/PlayerData.h"

namespace Tarnwick {

std::unordered_map<std::string, Ref<UniqueID>> UniqueID::dict_id;

std::string UniqueID::GenerateUniqueID() {
    int length = Random::RangeInclusive(11, 16);
    std::string id;
    id.reserve(static_cast<size_t>(length));
    // The index must stay within 0 to 61, as index 62 would append the alphabet's terminating
    // zero.
    for (int i = 0; i < length; ++i) id += kAlphabet[Random::Range(0, 62)];
    return id;
}

void UniqueID::GenerateUID() {
    unique_id = uid_prefix + GenerateUniqueID();
}

void UniqueID::SetValue(int value) {
    if (PlayerData* data = PlayerData::Get()) data->SetUniqueID(unique_id, value);
}

int UniqueID::GetValue() const {
    PlayerData* data = PlayerData::Get();
    // Without player data the result is 0, the same as for a stored 0; HasValue tells these apart.
    return data ? data->GetUniqueID(unique_id) : 0;
}

bool UniqueID::HasValue() const {
    PlayerData* data = PlayerData::Get();
    return data && data->HasUniqueID(unique_id);
}

bool UniqueID::HasID(const std::string& id) {
    auto it = dict_id.find(id);
    return it != dict_id.end() && it->second;
}

SceneObject* UniqueID::GetByID(const std::string& id) {
    auto it = dict_id.find(id);
    if (it == dict_id.end()) return nullptr;
    UniqueID* c = it->second.Get();
    return c ? &c->GetSceneObject() : nullptr;
}

void UniqueID::OnCreate() {
    // With no id there is no key to register under, and a later GenerateUID does not add the
    // entry.
    if (unique_id.empty()) return;
    dict_id[unique_id] = Ref<UniqueID>(this);
    registered_id_ = unique_id;
    registered_ = true;
}

void UniqueID::OnRemove() {
    // Whichever component the entry points to now: with two objects of one id, removing either
    // forgets the id.
    if (registered_) dict_id.erase(registered_id_);
    registered_ = false;
}

}  // namespace Tarnwick
