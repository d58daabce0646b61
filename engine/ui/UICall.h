#pragma once
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Tarnwick {

// A method named in content, run on the first component of the target object whose type
// declares it (Fields::Method): how buttons are bound to panels and menus in layouts.
struct UICall {
    static void Describe(Fields<UICall>& f) {
        f.Field("target", &UICall::target).Field("method", &UICall::method);
    }

    Ref<SceneObject> target;  // none: the object the call belongs to
    std::string method;

    // False (with one log line naming both objects) when nothing there has the method.
    bool Invoke(SceneObject& owner) const;
};

}  // namespace Tarnwick
