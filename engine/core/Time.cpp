/*
 * Looks up the current engine's clock on each access, keeping no reference.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace Tarnwick {

TimeState& Time::State() {
    return Engine::CurrentService<TimeState>();
}

}  // namespace Tarnwick
