#include "state/UniqueID.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "state/PlayerData.h"

namespace Tarnwick {

std::string UniqueID::GenerateUniqueID() {
    int length = Random::RangeInclusive(11, 16);
    std::string id;
    id.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) id += kAlphabet[Random::Range(0, 62)];
    return id;
}

void UniqueID::OnCreate() {
    if (unique_id.empty()) return;
    registered_id_ = unique_id;
    dict_id_[unique_id] = this;
}

void UniqueID::OnRemove() {
    if (!registered_id_.empty()) dict_id_.erase(registered_id_);
}

void UniqueID::SetValue(int value) {
    PlayerData* pdata = PlayerData::Get();
    if (pdata && !unique_id.empty()) pdata->SetUniqueID(unique_id, value);
}

int UniqueID::GetValue() const {
    PlayerData* pdata = PlayerData::Get();
    return pdata && !unique_id.empty() ? pdata->GetUniqueID(unique_id) : 0;
}

bool UniqueID::HasValue() const {
    PlayerData* pdata = PlayerData::Get();
    return pdata && !unique_id.empty() && pdata->HasUniqueID(unique_id);
}

bool UniqueID::HasID(const std::string& id) { return !id.empty() && dict_id_.count(id) > 0; }

SceneObject* UniqueID::GetByID(const std::string& id) {
    auto it = dict_id_.find(id);
    return it == dict_id_.end() ? nullptr : &it->second->GetSceneObject();
}

}  // namespace Tarnwick
