#pragma once
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// The nearest-object rule shared by the world-object queries: walk the list in order, map each
// entry to a candidate (nullptr skips it), and accept a candidate only when it is strictly closer
// to pos than range and than every candidate accepted before (so ties go to the earlier entry).
template <typename List, typename ToCandidate>
auto NearestObject(const List& list, const Vec3& pos, float range, ToCandidate to_candidate)
    -> decltype(to_candidate(*list.begin())) {
    decltype(to_candidate(*list.begin())) best = nullptr;
    float best_dist = range;
    for (const auto& entry : list) {
        auto candidate = to_candidate(entry);
        if (!candidate) continue;
        float d = Math::Distance(candidate->GetTransform().Position(), pos);
        if (d < best_dist) {
            best_dist = d;
            best = candidate;
        }
    }
    return best;
}

}  // namespace Tarnwick
