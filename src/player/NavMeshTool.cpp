#include "player/NavMeshTool.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"

namespace Tarnwick {

namespace {

// Buffers reused from one request to the next: an animal standing at its target asks for a
// path every physics step, and allocating for each answer would cost more than the search. They
// hold nothing between requests. A request made from inside a callback gets buffers of its own.
struct Buffers {
    NavMeshToolPath request;
    NavPath result;
    bool in_use = false;
};

void Search(NavMeshToolPath& request, NavPath& result) {
    NavMesh* nav = NavMeshTool::CurrentMesh();
    const bool found = nav && nav->CalculatePath(request.from, request.to, request.layerMask, result);
    // Partial and invalid paths count as failures; their corners are kept all the same.
    request.success = found && result.status == NavPathStatus::Complete;
    if (!nav) result.corners.clear();
    std::swap(request.path, result.corners);
    request.completed = true;
}

}  // namespace

NavMesh* NavMeshTool::CurrentMesh() {
    Engine* engine = Engine::Current();
    return engine ? engine->CurrentScene().FindSystem<NavMesh>() : nullptr;
}

void NavMeshTool::CalculatePath(const Vec3& from, const Vec3& to, int layerMask,
                                const std::function<void(const NavMeshToolPath&)>& callback) {
    thread_local Buffers shared;
    Buffers own;
    Buffers& b = shared.in_use ? own : shared;
    b.in_use = true;
    NavMeshToolPath& request = b.request;
    request.from = from;
    request.to = to;
    request.layerMask = layerMask;
    request.completed = request.success = false;
    Search(request, b.result);
    if (callback) callback(request);
    b.in_use = false;
}

}  // namespace Tarnwick
