/*
 * Finds a method by name among an object's components and runs it; an empty name fails without a
 * log line.
 */
#include "engine/ui/UICall.h"

#include "engine/core/Log.h"

namespace Tarnwick {

bool UICall::Invoke(SceneObject& owner) const {
    SceneObject* object = target ? target.Get() : &owner;
    if (!object || method.empty()) return false;
    for (auto& c : object->Components()) {
        if (c->IsRemoved()) continue;
        const TypeInfo* type = c->GetTypeInfo();
        if (!type) continue;
        if (const MethodInfo* m = type->FindMethod(method)) {
            m->call(type->self(c.get()));
            // Leaving at once also keeps the loop off a component list the method may have
            // changed.
            return true;
        }
    }
    Log::Error("'" + owner.Name() + "': no component of '" + object->Name() + "' has a method '" + method +
               "'");
    return false;
}

}  // namespace Tarnwick
