#pragma once
#include <string>
#include <unordered_map>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// The stable string id of a scene object, and one small integer kept for it in the player
// state. Scene-placed objects carry an authored id; objects made during play get a generated one.
class UniqueID : public Component {
public:
    static void Describe(Fields<UniqueID>& f) {
        f.Field("uid_prefix", &UniqueID::uid_prefix).Field("unique_id", &UniqueID::unique_id);
    }

    // 62 letters and digits that ids are made of.
    static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    std::string uid_prefix;
    std::string unique_id;  // "" means none

    // A new id for an object made during play: 11 to 16 characters of the alphabet, drawn from
    // the shared random source. Repeats are not guarded against (at least 62^11 possibilities).
    static std::string GenerateUniqueID();

    // The authoring step: unique_id = uid_prefix followed by a generated id.
    void GenerateUID() { unique_id = uid_prefix + GenerateUniqueID(); }
    bool HasUID() const { return !unique_id.empty(); }
    void SetValue(int value);
    int GetValue() const;
    bool HasValue() const;

    static bool HasID(const std::string& id);
    static SceneObject* GetByID(const std::string& id);

protected:
    void OnCreate() override;
    void OnRemove() override;

private:
    // The key this component registered under: unique_id may be changed later by the code that
    // made the object, and the entry must still go when the component does.
    std::string registered_id_;
    static inline std::unordered_map<std::string, UniqueID*> dict_id_;
};

}  // namespace Tarnwick
