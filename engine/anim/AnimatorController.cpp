/*
 * Turns the names in an animator controller into the indices and clip pointers used to run it, and
 * reports what does not fit together. Resolve does the work and hands each problem to a callback:
 * Prepare collects them as strings for a controller made in code, while Read ties them to lines of
 * the content. Parameters and states are checked first, since the entry and the transitions are
 * then looked up among them. Any problem leaves the entry index at -1.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/content/Json.h"
#include "engine/render/Model.h"

namespace Tarnwick {

// The first match wins, so of two parameters with the same name the later one is not found;
// Resolve reports such pairs.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Goes on after a problem, so one run can report several. It may run again: the indices are looked
// up afresh and outgoing_ is rebuilt rather than added to.
bool AnimatorController::Resolve(const Report& report) {
    bool ok = true;
    auto fail = [&](const std::string& where, int index, const std::string& message) {
        ok = false;
        report(where, index, message);
    };
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name.empty()) fail("parameters", static_cast<int>(i), "a parameter needs a name");
        for (size_t j = 0; j < i; ++j)
            if (parameters[j].name == parameters[i].name)
                fail("parameters", static_cast<int>(i),
                     "parameter '" + parameters[i].name + "' is declared twice");
    }
    if (states.empty()) fail("", -1, "a controller needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        AnimatorState& s = states[i];
        const int at = static_cast<int>(i);
        if (s.name.empty()) fail("states", at, "a state needs a name");
        for (size_t j = 0; j < i; ++j)
            if (states[j].name == s.name) fail("states", at, "state '" + s.name + "' is declared twice");
        if (!std::isfinite(s.speed)) fail("states", at, "speed must be finite");
        // The plain clip is the starting value; a model, when set, replaces it with the animation
        // found by name, or with null if there is none.
        s.resolved = s.clip;
        if (s.model) {
            if (s.clip) fail("states", at, "a state plays either a clip or a model's animation, not both");
            s.resolved = s.model->FindAnimation(s.model_clip);
            if (!s.resolved)
                fail("states", at,
                     "model '" + s.model->AssetId() + "' has no animation '" + s.model_clip + "'");
        } else if (!s.model_clip.empty()) {
            fail("states", at, "model_clip needs a model");
        }
    }
    // With no entry named, three states give 0 and an empty list gives -1, which was already
    // reported above.
    entry_index_ = entry.empty() ? (states.empty() ? -1 : 0) : FindState(entry);
    if (!entry.empty() && entry_index_ < 0) fail("entry", -1, "no state named '" + entry + "'");
    outgoing_.assign(states.size(), {});
    auto resolve = [&](AnimatorTransition& t, const std::string& list, int at, bool any_state) {
        t.to_index = FindState(t.to);
        if (t.to_index < 0) fail(list, at, "no state named '" + t.to + "'");
        // An any-state transition has no source, so `from` is neither looked up nor required to
        // name a state.
        if (!any_state) {
            t.from_index = FindState(t.from);
            if (t.from_index < 0) fail(list, at, "no state named '" + t.from + "'");
        }
        if (!std::isfinite(t.duration) || t.duration < 0.f) fail(list, at, "duration must be 0 or more");
        if (!std::isfinite(t.exit_time)) fail(list, at, "exit_time must be finite");
        if (t.conditions.empty() && !t.has_exit_time)
            fail(list, at, "a transition needs a condition or an exit time");
        for (auto& c : t.conditions) {
            c.parameter_index = FindParameter(c.parameter);
            if (c.parameter_index < 0) {
                fail(list, at, "no parameter named '" + c.parameter + "'");
                // The type check below indexes parameters with this value, so an index of -1 must
                // not reach it.
                continue;
            }
            const AnimatorParameterType type = parameters[static_cast<size_t>(c.parameter_index)].type;
            const bool numeric =
                c.mode == AnimatorConditionMode::Greater || c.mode == AnimatorConditionMode::Less;
            // Both sides must agree: Greater on a Bool is true against false and fails, If on a
            // Trigger is false against false and passes.
            if (numeric != (type == AnimatorParameterType::Float))
                fail(list, at,
                     std::string("condition ") + EnumName(c.mode) + " does not apply to " + EnumName(type) +
                         " parameter '" + c.parameter + "'");
        }
    };
    for (size_t i = 0; i < transitions.size(); ++i) {
        resolve(transitions[i], "transitions", static_cast<int>(i), false);
        const int from = transitions[i].from_index;
        if (from >= 0) {
            // A transition out of a terminal state is reported and also kept out of outgoing_, so
            // TransitionsFrom does not list it.
            if (states[static_cast<size_t>(from)].terminal)
                fail("transitions", static_cast<int>(i), "state '" + transitions[i].from + "' is terminal");
            else
                outgoing_[static_cast<size_t>(from)].push_back(static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < any_state_transitions.size(); ++i)
        resolve(any_state_transitions[i], "any_state_transitions", static_cast<int>(i), true);
    if (!ok) entry_index_ = -1;
    return ok;
}

bool AnimatorController::Prepare(std::vector<std::string>* errors) {
    return Resolve([&](const std::string& where, int index, const std::string& message) {
        // Without a list the messages are dropped, but Resolve still runs and its result is still
        // returned.
        if (!errors) return;
        std::string at;
        if (!where.empty()) {
            at = where;
            // Index 2 of "states" gives "states[2]: speed must be finite"; a problem with index -1
            // gets the list name alone.
            if (index >= 0) at.append("[").append(std::to_string(index)).append("]");
            at += ": ";
        }
        errors->push_back(at + message);
    });
}

void AnimatorController::Read(const JsonValue& root, ReadContext& ctx) {
    Asset::Read(root, ctx);
    if (ctx.error_count > 0) {
        entry_index_ = -1;
        // Resolve is skipped here, so the lists are sized by hand: TransitionsFrom indexes
        // outgoing_ by state and needs an entry for each one.
        outgoing_.assign(states.size(), {});
        return;
    }
    Resolve([&](const std::string& where, int index, const std::string& message) {
        // The line gets as exact as the content allows: the item's own, else that of the list or
        // field, else that of the whole controller.
        int line = root.line;
        if (const JsonValue* list = where.empty() ? nullptr : root.Find(where)) {
            line = list->line;
            if (index >= 0 && list->IsArray() && static_cast<size_t>(index) < list->items.size())
                line = list->items[static_cast<size_t>(index)].line;
        }
        ctx.Error(line, message);
    });
}

}  // namespace Tarnwick
