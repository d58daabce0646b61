#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Fields.h"
#include "engine/core/MathUtil.h"

namespace Tarnwick {

// What a track drives on the object at its path: the local placement of 3D objects, or the
// rectangle position, canvas-group alpha and graphic colour of interface elements.
enum class AnimProperty {
    LocalPosition = 0,
    LocalRotation = 1,
    LocalScale = 2,
    RectPosition = 3,
    GroupAlpha = 4,
    ImageColor = 5
};
TW_ENUM_NAMES(AnimProperty, {"LocalPosition", 0}, {"LocalRotation", 1}, {"LocalScale", 2},
              {"RectPosition", 3}, {"GroupAlpha", 4}, {"ImageColor", 5})

enum class AnimInterpolation { Linear = 0, Step = 1 };
TW_ENUM_NAMES(AnimInterpolation, {"Linear", 0}, {"Step", 1})

// The number of floats a key of that property holds in content (a rotation may also be given as
// three Euler angles in degrees; a colour also as [r, g, b]).
int AnimPropertyWidth(AnimProperty property);

// The numbers of one key, held in place: a clip's keys are one allocation per track, not one
// per key. No property takes more than four; beyond that only the count is kept, so that a key
// with too many numbers is reported with how many it had.
struct AnimationKeyValue {
    static constexpr size_t kKept = 4;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    float operator[](size_t i) const { return i < kKept ? numbers[i] : 0.f; }
    void push_back(float f) {
        if (count < kKept) numbers[count] = f;
        all_finite = all_finite && std::isfinite(f);
        ++count;
    }
    void clear() { *this = AnimationKeyValue(); }

    float numbers[kKept] = {};
    size_t count = 0;
    bool all_finite = true;
};

template <>
struct FieldCodec<AnimationKeyValue> {
    static void Read(const JsonValue& v, AnimationKeyValue& out, ReadContext& ctx);
    static nlohmann::json Write(const AnimationKeyValue& v);
    static nlohmann::json Schema() { return {{"type", "array"}, {"items", FieldCodec<float>::Schema()}}; }
    static std::string Name() { return "array of float"; }
};

struct AnimationKey {
    static void Describe(Fields<AnimationKey>& f) {
        f.Field("time", &AnimationKey::time).Field("value", &AnimationKey::value);
    }
    float time = 0.f;  // seconds from the clip's start
    AnimationKeyValue value;
};

// One animated property of one object, found by name path from the animator's object ("" for
// that object itself, "Body/Arm_L" for a descendant).
struct AnimationTrack {
    static void Describe(Fields<AnimationTrack>& f) {
        f.Field("path", &AnimationTrack::path)
            .Field("property", &AnimationTrack::property)
            .Field("interpolation", &AnimationTrack::interpolation)
            .Field("keys", &AnimationTrack::keys);
    }
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    AnimInterpolation interpolation = AnimInterpolation::Linear;
    // The keys as given; a clip read from content lets go of them once they are in sampling form.
    std::vector<AnimationKey> keys;

    // The keys in sampling form, in increasing time: a rotation as a quaternion (x, y, z, w),
    // a position or scale in xyz, a rectangle position in xy, an alpha in x, a colour in rgba.
    std::vector<float> times;
    std::vector<Vec4> values;

    // The value at a time in seconds (held before the first and after the last key).
    Vec4 Sample(float t) const;
    // The same value, found from the key index a previous sample left in `cursor` (a clip
    // played forward finds its keys in a step or two); updates `cursor`.
    Vec4 Sample(float t, uint32_t& cursor) const;
};

// Something that happens when the clip's time passes `time`. It goes to the animator's object
// and then to its parents; on each, first to the components that are AnimationEventReceivers,
// until one handles it, then to the first whose type declares a method named `method`
// (Fields::Method), which runs.
struct AnimationEvent {
    static void Describe(Fields<AnimationEvent>& f) {
        f.Field("time", &AnimationEvent::time).Field("method", &AnimationEvent::method).Field("sound", &AnimationEvent::sound);
    }
    float time = 0.f;
    std::string method;
    const AudioClip* sound = nullptr;  // an argument for receivers that play sounds
};

// Keyframe tracks and events over a stretch of time, played by an Animator state. Loaded as a
// content asset ("$type": "AnimationClip") or made by the model loader from a file's animations.
class AnimationClip : public Asset {
public:
    static void Describe(Fields<AnimationClip>& f) {
        f.Field("length", &AnimationClip::length)
            .Field("loop", &AnimationClip::loop)
            .Field("tracks", &AnimationClip::tracks)
            .Field("events", &AnimationClip::events);
    }

    // The most keys one clip may hold, all tracks together.
    static constexpr size_t kMaxKeys = 1u << 20;

    float length = 0.f;  // seconds; 0: the time of the last key
    bool loop = true;    // false: plays once and holds its last pose
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // kept in time order

    // Seconds of one play-through (never below a small positive value).
    float Duration() const;
    // Clip time of a state time in seconds: wrapped for a looping clip, clamped for a one-shot.
    float ClipTime(float state_time) const;

    // For clips made in code: fills `times` and `values` of each track from its keys, sorts the
    // events and derives the length. Errors go to `errors` as messages without a file.
    bool Prepare(std::vector<std::string>* errors = nullptr);

    void Read(const JsonValue& root, ReadContext& ctx) override;
    // Clips hold most of the content's numbers: reading them beside each other shortens a start.
    bool ReadsOnlyItself() const override { return true; }
};

}  // namespace Tarnwick
