/*
 * Turns the keyframe tracks of an animation clip from their JSON form into arrays of times and
 * values, and evaluates them at a given time. Read loads the fields, has Prepare check and convert
 * them, reports each problem at its line and then frees the original keys. Sampling therefore
 * works only on what Prepare left behind, and running Prepare again after Read would find no keys
 * and reject the tracks. ClipTime maps a running state time into the clip, giving a time fit to
 * pass to Sample.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Json.h"

namespace Tarnwick {

// Gives how many numbers a stored value of the property uses. Rotations are stored as quaternions,
// hence 4, although a key may also give 3 Euler angles.
int AnimPropertyWidth(AnimProperty property) {
    switch (property) {
        case AnimProperty::LocalPosition:
        case AnimProperty::LocalScale:
            return 3;
        case AnimProperty::LocalRotation:
            return 4;
        case AnimProperty::RectPosition:
            return 2;
        case AnimProperty::GroupAlpha:
            return 1;
        case AnimProperty::ImageColor:
            return 4;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new property is not handled.
    return 0;
}

namespace {

// Converts the content keys of a track into sampling form; returns the first problem or "".
std::string PrepareTrack(AnimationTrack& track) {
    track.times.clear();
    track.values.clear();
    if (track.keys.empty()) return "a track needs at least one key";
    const int width = AnimPropertyWidth(track.property);
    track.times.reserve(track.keys.size());
    track.values.reserve(track.keys.size());
    float previous = -INFINITY;
    for (size_t i = 0; i < track.keys.size(); ++i) {
        const AnimationKey& key = track.keys[i];
        if (!std::isfinite(key.time) || key.time < 0.f)
            return "key " + std::to_string(i) + ": time must be 0 or more";
        // Equal times pass, which allows a jump: with keys at 0, 1, 1 and 2, values run towards
        // the second key until just before 1, and sampling at 1 gives the third.
        if (key.time < previous) return "key " + std::to_string(i) + ": keys must be in increasing time";
        previous = key.time;
        if (!key.value.all_finite) return "key " + std::to_string(i) + ": values must be finite";
        const size_t n = key.value.size();
        Vec4 v(0.f);
        if (track.property == AnimProperty::LocalRotation && n == 3) {
            Quat q = Math::Euler(Vec3(key.value[0], key.value[1], key.value[2]));
            v = Vec4(q.x, q.y, q.z, q.w);
        } else if (track.property == AnimProperty::LocalRotation && n == 4) {
            // Content lists a quaternion as x, y, z, w, while the constructor takes w first; [0,
            // 0, 0, 1] is the identity.
            Quat q(key.value[3], key.value[0], key.value[1], key.value[2]);
            // Normalizing divides by the length, so a near-zero quaternion is refused before that.
            if (glm::length(q) < 1e-6f)
                return "key " + std::to_string(i) + ": a rotation quaternion cannot be zero";
            q = glm::normalize(q);
            v = Vec4(q.x, q.y, q.z, q.w);
        } else if (track.property == AnimProperty::ImageColor && (n == 3 || n == 4)) {
            v = Vec4(key.value[0], key.value[1], key.value[2], n == 4 ? key.value[3] : 1.f);
        } else if (static_cast<int>(n) == width && track.property != AnimProperty::LocalRotation) {
            // Here n equals the width, at most 4, so the index stays inside the Vec4; components
            // the property does not use remain 0.
            for (size_t k = 0; k < n; ++k) v[static_cast<int>(k)] = key.value[k];
        } else {
            std::string want = track.property == AnimProperty::LocalRotation
                                   ? "3 Euler angles or a quaternion of 4"
                               : track.property == AnimProperty::ImageColor ? "3 or 4 colour components"
                                                                            : std::to_string(width);
            return "key " + std::to_string(i) + ": a " + EnumName(track.property) + " key holds " + want +
                   " numbers, found " + std::to_string(n);
        }
        // Both arrays grow together, so an index found in times is valid in values.
        track.times.push_back(key.time);
        track.values.push_back(v);
    }
    return "";
}

// Rotations are interpolated along the sphere to stay unit quaternions; everything else is blended
// per component.
Vec4 Mix(AnimProperty property, const Vec4& a, const Vec4& b, float t) {
    if (property == AnimProperty::LocalRotation) {
        Quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
        Quat q = Math::Slerp(qa, qb, t);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return a + (b - a) * t;
}

}  // namespace

void FieldCodec<AnimationKeyValue>::Read(const JsonValue& v, AnimationKeyValue& out, ReadContext& ctx) {
    if (!v.IsArray())
        return ctx.Error(v, std::string("expected an array, found ") + JsonValue::KindName(v.kind));
    AnimationKeyValue result;
    // The length of the field path on entry; the path is cut back to it after the items, so later
    // errors do not carry an item's index.
    const size_t outer = ctx.field.size();
    for (size_t i = 0; i < v.items.size(); ++i) {
        ctx.EnterItem(outer, i);
        float f = 0.f;  // what a number that fails to read leaves, as in any array of floats
        FieldCodec<float>::Read(v.items[i], f, ctx);
        result.push_back(f);
    }
    ctx.field.resize(outer);
    out = result;
}

nlohmann::json FieldCodec<AnimationKeyValue>::Write(const AnimationKeyValue& v) {
    nlohmann::json a = nlohmann::json::array();
    // Bounded by kKept as well as count, so the loop stays within the stored numbers when count is
    // larger.
    for (size_t i = 0; i < std::min(v.count, AnimationKeyValue::kKept); ++i) a.push_back(v.numbers[i]);
    return a;
}

Vec4 AnimationTrack::Sample(float t) const {
    if (times.empty()) return Vec4(0.f);
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // The first key after t, with the key before it as the start of the span. For times 0, 1, 3
    // and t = 1.5, hi is 2, lo is 1 and f is 0.25.
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const size_t lo = hi - 1;
    if (interpolation == AnimInterpolation::Step) return values[lo];
    const float span = times[hi] - times[lo];
    const float f = span > 0.f ? (t - times[lo]) / span : 1.f;
    return Mix(property, values[lo], values[hi], f);
}

// Gives the same result as the other overload, but starts from the key found last time, which the
// caller keeps in cursor. Steady forward playback then needs few or no steps instead of a search.
Vec4 AnimationTrack::Sample(float t, uint32_t& cursor) const {
    const size_t n = times.size();
    if (n == 0) return Vec4(0.f);
    if (t <= times.front()) {
        cursor = 0;
        return values.front();
    }
    if (t >= times.back()) {
        cursor = static_cast<uint32_t>(n - 1);
        return values.back();
    }
    // lo: the last key at or before t (times[0] <= t < times[n - 1], so 0 <= lo < n - 1).
    size_t lo = cursor < n ? cursor : 0;
    // Time has moved back, as when a clip loops, so the walk restarts at the first key.
    if (times[lo] > t) lo = 0;
    for (int steps = 0; times[lo + 1] <= t; ++lo) {
        // After four steps forward a binary search takes over from the key reached, so a long jump
        // does not walk the whole track.
        if (++steps > 4) {
            lo = static_cast<size_t>(std::upper_bound(times.begin() + static_cast<long>(lo), times.end(), t) -
                                     times.begin()) - 1;
            break;
        }
    }
    cursor = static_cast<uint32_t>(lo);
    const size_t hi = lo + 1;
    // Equal ends need no blending, which spares held rotations the Slerp.
    if (interpolation == AnimInterpolation::Step || values[lo] == values[hi]) return values[lo];
    const float span = times[hi] - times[lo];
    const float f = span > 0.f ? (t - times[lo]) / span : 1.f;
    return Mix(property, values[lo], values[hi], f);
}

float AnimationClip::Duration() const {
    // The lower bound keeps the fmod in ClipTime from dividing by zero when all keys are at time
    // 0.
    return std::max(length, 1e-4f);
}

float AnimationClip::ClipTime(float state_time) const {
    const float d = Duration();
    if (!loop) return std::clamp(state_time, 0.f, d);
    float t = std::fmod(state_time, d);
    // fmod keeps the sign of its input: with a duration of 2, -0.5 becomes 1.5. A time of exactly
    // 2 gives 0, the start and not the end.
    return t < 0.f ? t + d : t;
}

// Carries on after a problem so that one pass collects them all; errors may be null when only the
// result matters.
bool AnimationClip::Prepare(std::vector<std::string>* errors) {
    bool ok = true;
    float last = 0.f;
    size_t total = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        total += tracks[i].keys.size();
        // The total runs across tracks, so the track that passes kMaxKeys and all those after it
        // are rejected without being converted.
        std::string problem = total > kMaxKeys ? "too many keys" : PrepareTrack(tracks[i]);
        if (!problem.empty()) {
            ok = false;
            if (errors) errors->push_back("track " + std::to_string(i) + ": " + problem);
            // PrepareTrack may have stored some keys before it failed; an emptied track samples as
            // zero.
            tracks[i].times.clear();
            tracks[i].values.clear();
            continue;
        }
        last = std::max(last, tracks[i].times.back());
    }
    for (auto& e : events) {
        if (!std::isfinite(e.time) || e.time < 0.f) {
            ok = false;
            if (errors) errors->push_back("event '" + e.method + "': time must be 0 or more");
        }
        last = std::max(last, std::isfinite(e.time) ? e.time : 0.f);
    }
    // The stable sort keeps events that share a time in their content order.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!std::isfinite(length) || length < 0.f) {
        ok = false;
        if (errors) errors->push_back("length must be 0 or more");
        length = 0.f;
    }
    // A length of 0, given or left by the check above, is replaced by the latest key or event:
    // keys up to 1.2 and an event at 1.5 give 1.5.
    if (length == 0.f) length = last;
    return ok;
}

void AnimationClip::Read(const JsonValue& root, ReadContext& ctx) {
    Asset::Read(root, ctx);
    const JsonValue* tracks_json = root.Find("tracks");
    const JsonValue* length_json = root.Find("length");
    std::vector<std::string> problems;
    Prepare(&problems);
    // Name the line of each bad track (the messages start with "track N: ").
    for (auto& p : problems) {
        // Problems with events keep this line, that of the clip itself.
        int line = root.line;
        if (p.rfind("track ", 0) == 0 && tracks_json && tracks_json->IsArray()) {
            // Skips the 6 characters of "track " and stops at the colon, so "track 12: ..." gives
            // 12. The wording in Prepare and this parsing must change together.
            size_t index = std::strtoul(p.c_str() + 6, nullptr, 10);
            if (index < tracks_json->items.size()) line = tracks_json->items[index].line;
        } else if (p.rfind("length", 0) == 0 && length_json) {
            line = length_json->line;
        }
        ctx.Error(line, p);
    }
    // Sampling reads `times` and `values` only.
    for (auto& track : tracks) std::vector<AnimationKey>().swap(track.keys);
}

}  // namespace Tarnwick
