#pragma once
#include <string>
#include <unordered_map>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Tarnwick {

// The stable string id of a scene object, and one small integer kept in the player state under
// it. Placed objects get their id when the scene is authored; objects made during play get a
// generated one (GenerateUniqueID) as the key of their record.
class UniqueID : public Component {
public:
    static void Describe(Fields<UniqueID>& f) {
        f.Field("uid_prefix", &UniqueID::uid_prefix).Field("unique_id", &UniqueID::unique_id);
    }

    // 62 letters and digits that ids are made of.
    static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    std::string uid_prefix;  // prefix of ids generated for this object when the scene is authored
    std::string unique_id;   // "" means the object has none

    // A new id for an object made during play: 11 to 16 characters of the alphabet, drawn from
    // the shared random source. Repeats are not guarded against (at least 62^11 possibilities).
    static std::string GenerateUniqueID();
    // The authoring step: unique_id = uid_prefix followed by a generated id.
    void GenerateUID();
    bool HasUID() const { return !unique_id.empty(); }

    // The integer kept under the id in the current player state (nothing for an empty id).
    void SetValue(int value);
    int GetValue() const;
    bool HasValue() const;

    // Components registered at creation under their non-empty id; the last one created wins.
    static std::unordered_map<std::string, Ref<UniqueID>> dict_id;
    static bool HasID(const std::string& id);
    // The object of the component registered under the id, or nullptr.
    static SceneObject* GetByID(const std::string& id);

protected:
    void OnCreate() override;
    void OnRemove() override;

private:
    // The key this component registered under: the id may be changed after creation (by the code
    // that copied a template), and removal must erase the registered key, not the current id.
    std::string registered_id_;
    bool registered_ = false;
};

}  // namespace Tarnwick
