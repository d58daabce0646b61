#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

// One path request and its result.
struct NavMeshToolPath {
    Vec3 from{0.f};
    Vec3 to{0.f};
    int layerMask = 0;  // navigation-area mask
    bool completed = false;
    bool success = false;  // a complete path was found
    std::vector<Vec3> path;
};

// The small static path service of the character and the animals. Searches run on the
// caller's thread; the callback has the result before CalculatePath returns.
class NavMeshTool {
public:
    static void CalculatePath(const Vec3& from, const Vec3& to, int layerMask,
                              const std::function<void(const NavMeshToolPath&)>& callback);
    // Processes the oldest queued request, if any.
    static void CalculateThread();

private:
    struct Queue {
        std::mutex mutex;
        std::deque<std::shared_ptr<NavMeshToolPath>> items;
    };
    static Queue& thread_list();
};

}  // namespace Tarnwick
