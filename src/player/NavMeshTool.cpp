#include "player/NavMeshTool.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"

namespace Tarnwick {

NavMeshTool::Queue& NavMeshTool::thread_list() {
    static Queue queue;
    return queue;
}

void NavMeshTool::CalculatePath(const Vec3& from, const Vec3& to, int layerMask,
                                const std::function<void(const NavMeshToolPath&)>& callback) {
    auto request = std::make_shared<NavMeshToolPath>();
    request->from = from;
    request->to = to;
    request->layerMask = layerMask;
    {
        std::lock_guard<std::mutex> lock(thread_list().mutex);
        thread_list().items.push_back(request);
    }
    CalculateThread();
    if (callback) callback(*request);
}

void NavMeshTool::CalculateThread() {
    std::shared_ptr<NavMeshToolPath> request;
    {
        std::lock_guard<std::mutex> lock(thread_list().mutex);
        if (thread_list().items.empty()) return;
        request = thread_list().items.front();
        thread_list().items.pop_front();
    }
    Engine* engine = Engine::Current();
    NavMesh* nav = engine ? engine->CurrentScene().FindSystem<NavMesh>() : nullptr;
    NavPath result;
    bool found = nav && nav->CalculatePath(request->from, request->to, request->layerMask, result);
    // Partial and invalid paths count as failures; their corners are kept all the same.
    request->success = found && result.status == NavPathStatus::Complete;
    request->path = std::move(result.corners);
    request->completed = true;
}

}  // namespace Tarnwick
