#pragma once
#include <functional>
#include <vector>

#include "engine/core/MathUtil.h"

namespace Tarnwick {

class NavMesh;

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
// caller's thread; the callback has the result before CalculatePath returns. The result is only
// valid during the callback: copy what is kept.
class NavMeshTool {
public:
    // The mesh the searches run on: the current scene's, or none.
    static NavMesh* CurrentMesh();
    static void CalculatePath(const Vec3& from, const Vec3& to, int layerMask,
                              const std::function<void(const NavMeshToolPath&)>& callback);
    // Requests are answered before CalculatePath returns, so none is ever waiting: nothing to do.
    static void CalculateThread() {}
};

}  // namespace Tarnwick
