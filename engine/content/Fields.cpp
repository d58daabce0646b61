/*
 * Fills C++ objects from parsed JSON through tables of named, type-erased readers, and keeps those
 * tables. A read looks up each member's key in a TypeInfo, extends the dotted path in ReadContext,
 * calls the field's reader and finally runs the type's check. Bad values are reported to the
 * context and reading goes on with the next member. Component and asset types sit in the
 * TypeRegistry, inline records in the map of StructTypeInfo; both own their entries through
 * pointers, so references handed out survive later insertions.
 */
#include "engine/content/Fields.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>

#include "engine/content/ContentStore.h"
#include "engine/core/Component.h"

namespace Tarnwick {

// With field "items[3]", outer 5 and i 12, the path becomes "items[12]". The buffer holds the
// longest 64-bit index, 20 digits, plus both brackets, and to_chars is given one byte less so that
// the closing one fits.
void ReadContext::EnterItem(size_t outer, size_t i) {
    field.resize(outer);
    char index[24];
    index[0] = '[';
    char* end = std::to_chars(index + 1, index + sizeof index - 1, i).ptr;
    *end++ = ']';
    field.append(index, end);
}

void ReadContext::Error(int line, const std::string& message) {
    // Counted even when there is no list to write to; ContentStore decides from this count whether
    // the asset is loaded.
    ++error_count;
    std::string text = file + ":" + std::to_string(line) + ": ";
    if (!field.empty()) text += "field '" + field + "': ";
    text += message;
    if (errors) errors->push_back(std::move(text));
}

void ReadContext::Error(const JsonValue& at, const std::string& message) {
    Error(at.line, message);
}

const Asset* ReadContext::FindAsset(std::string_view id) const {
    // FindAny rather than Find: while settings are being read, JSON assets are not yet marked
    // loaded, and Find would hide them from each other.
    return store ? store->FindAny(id) : nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view field_name) const {
    // Later entries win, so that a type can redeclare a base setting.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == field_name) return &*it;
    return nullptr;
}

// The last entry wins here too, so a method added after Base() replaces the inherited one of that
// name.
const MethodInfo* TypeInfo::FindMethod(std::string_view method_name) const {
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == method_name) return &*it;
    return nullptr;
}

namespace {
// Compared as views: by length first, and without measuring the literal each time.
bool Skipped(std::string_view key, std::initializer_list<std::string_view> skip) {
    // Accepted in every object, nested ones included, whereas a key such as "$type" passes only
    // where the caller lists it.
    constexpr std::string_view kSchema = "$schema";
    return key == kSchema || std::find(skip.begin(), skip.end(), key) != skip.end();
}

bool ExpectObject(const JsonValue& value, ReadContext& ctx) {
    if (value.IsObject()) return true;
    ctx.Error(value, std::string("expected an object, found ") + JsonValue::KindName(value.kind));
    return false;
}

// The dotted path grows and shrinks in place (every reader puts back the path it was given),
// so reading a setting makes no new string.
void ReadMember(const TypeInfo& type, void* self, const std::string& key, const JsonValue& v, const FieldInfo* f,
                size_t outer, ReadContext& ctx) {
    // Cuts off the previous member's name first, so an unknown key is reported against the
    // enclosing object.
    ctx.field.resize(outer);
    if (!f) {
        ctx.Error(v, "unknown setting '" + key + "' of " + type.name);
        return;
    }
    if (outer) ctx.field += '.';
    ctx.field += key;
    f->read(self, v, ctx);
}
}  // namespace

void TypeInfo::ReadObject(void* self, const JsonValue& value, ReadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
    if (!ExpectObject(value, ctx)) return;
    const size_t outer = ctx.field.size();
    for (auto& [key, v] : value.members)
        if (!Skipped(key, skip)) ReadMember(*this, self, key, v, FindField(key), outer, ctx);
    // Restored before the check, so that its messages name the whole object and not the last
    // member read. The check also runs when members failed, so it must cope with values left as
    // they were.
    ctx.field.resize(outer);
    if (check) check(self, value, ctx);
}

std::vector<PlannedSetting> TypeInfo::Plan(const JsonValue& value,
                                           std::initializer_list<std::string_view> skip) const {
    std::vector<PlannedSetting> plan;
    plan.reserve(value.members.size());
    // Unknown keys stay in the plan with a null field, so that ReadPlanned reports them just as
    // ReadObject does.
    for (auto& [key, v] : value.members)
        if (!Skipped(key, skip)) plan.push_back({&key, &v, FindField(key)});
    return plan;
}

// The value must be the one the plan was made from: the members come from the plan, but the object
// test and the check use the value itself.
void TypeInfo::ReadPlanned(void* self, const JsonValue& value, std::span<const PlannedSetting> plan,
                           ReadContext& ctx) const {
    if (!ExpectObject(value, ctx)) return;
    const size_t outer = ctx.field.size();
    for (const PlannedSetting& p : plan) ReadMember(*this, self, *p.key, *p.value, p.field, outer, ctx);
    ctx.field.resize(outer);
    if (check) check(self, value, ctx);
}

nlohmann::json TypeInfo::Schema() const {
    nlohmann::json props = nlohmann::json::object();
    const void* def = defaults ? defaults() : nullptr;
    for (auto& f : fields) {
        nlohmann::json s = f.schema();
        if (def) {
            nlohmann::json d = f.write(def);
            // A null default is left out, as for an unset asset reference or any object reference.
            if (!d.is_null()) s["default"] = d;
        }
        s["description"] = f.type_name;
        // A redeclared setting overwrites the base one, in agreement with FindField.
        props[f.name] = s;
    }
    nlohmann::json out = {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
    return out;
}

namespace detail {

// count stays 0 unless every item is valid, though out may already hold the items before the bad
// one. Callers therefore read into a local buffer and test count before touching their result.
void ReadFloats(const JsonValue& v, float* out, int min_count, int max_count, int& count, ReadContext& ctx) {
    count = 0;
    if (!v.IsArray() || static_cast<int>(v.items.size()) < min_count ||
        static_cast<int>(v.items.size()) > max_count) {
        std::string want = min_count == max_count
                               ? std::to_string(min_count)
                               : std::to_string(min_count) + " to " + std::to_string(max_count);
        ctx.Error(v, "expected an array of " + want + " numbers");
        return;
    }
    for (size_t i = 0; i < v.items.size(); ++i) {
        if (!v.items[i].IsNumber() || !std::isfinite(v.items[i].number)) {
            ctx.Error(v.items[i], "expected a number");
            return;
        }
        out[i] = static_cast<float>(v.items[i].number);
    }
    count = static_cast<int>(v.items.size());
}

nlohmann::json FloatArraySchema(int min_count, int max_count) {
    return {
        {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", min_count}, {"maxItems", max_count}};
}

}  // namespace detail

void FieldCodec<Quat>::Read(const JsonValue& v, Quat& out, ReadContext& ctx) {
    float f[4];
    int n = 0;
    detail::ReadFloats(v, f, 3, 4, n, ctx);
    if (n == 3) out = Math::Euler({f[0], f[1], f[2]});
    if (n == 4) {
        // The constructor takes w first, while the JSON has it last. Normalizing makes [0, 0, 0,
        // 2] the same identity as [0, 0, 0, 1]; a length near zero has no direction to keep and is
        // refused.
        Quat q(f[3], f[0], f[1], f[2]);
        if (glm::length(q) < 1e-6f) return ctx.Error(v, "quaternion of zero length");
        out = glm::normalize(q);
    }
}

void FieldCodec<Color>::Read(const JsonValue& v, Color& out, ReadContext& ctx) {
    if (v.IsString()) {
        const std::string& s = v.string;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float comp[4] = {1, 1, 1, 1};
            // Each step takes two digits after the '#'. For "#ff8000" i runs 0, 2, 4 and gives 1,
            // 128/255 and 0, with alpha left at 1; nine characters add a step at 6 for alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0) return ctx.Error(v, "invalid colour '" + s + "'");
                comp[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
            }
            out = {comp[0], comp[1], comp[2], comp[3]};
            return;
        }
        return ctx.Error(v, "invalid colour '" + s + "': expected #rrggbb or #rrggbbaa");
    }
    float f[4] = {1, 1, 1, 1};
    int n = 0;
    detail::ReadFloats(v, f, 3, 4, n, ctx);
    if (n >= 3) out = {f[0], f[1], f[2], n == 4 ? f[3] : 1.f};
}

nlohmann::json FieldCodec<Color>::Schema() {
    return {{"oneOf",
             {detail::FloatArraySchema(3, 4),
              {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}}}};
}

void ReadObjectRefPath(const JsonValue& v, ReadContext& ctx, std::function<void(SceneObject*)> assign) {
    // Null leaves the reference as it was and queues nothing, unlike "", which is queued as a
    // path.
    if (v.IsNull()) return;
    if (!v.IsString()) return ctx.Error(v, "expected an object path string");
    if (!ctx.object_refs) return ctx.Error(v, "object references work only inside templates and scenes");
    // File, line and field are stored because the path is resolved after this read has ended. The
    // callback may hold the address of the member it sets, so that member must stay in place until
    // then.
    ctx.object_refs->push_back({v.string, std::move(assign), ctx.file, v.line, ctx.field});
}

const TypeInfo& StructTypeInfo(const std::string& name, const std::function<void(TypeInfo&)>& build) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<TypeInfo>> infos;
    // Held while build runs, and std::mutex is not recursive: build must not call StructTypeInfo
    // itself. Describing a nested record is fine, since its table is fetched only when a field is
    // read, written or documented.
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = infos[name];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->name = name;
        build(*slot);
    }
    return *slot;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    auto it = by_name_.find(info->name);
    // The new info is dropped and the caller gets the existing entry, so whatever it sets next
    // changes that one.
    if (it != by_name_.end()) return *it->second;  // registered twice: keep the first
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    by_name_[raw->name] = raw;
    // emplace keeps an existing entry, so a C++ type registered under two names is found by the
    // first.
    if (raw->cpp_type) by_type_.emplace(std::type_index(*raw->cpp_type), raw);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
    auto it = by_type_.find(std::type_index(type));
    return it == by_type_.end() ? nullptr : it->second;
}

bool TypeRegistry::IsBehaviour(const Component& component) {
    const TypeInfo* type = component.GetTypeInfo();
    // Objects made in code may carry no type info; typeid then gives their dynamic type. An
    // unregistered type counts as no behaviour.
    if (!type) type = Get().Find(typeid(component));
    return type && type->behaviour;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name, TypeInfo::Kind kind) const {
    const TypeInfo* t = Find(name);
    // A name of another kind counts as not found. ContentStore relies on this when it casts the
    // created object to Asset unchecked.
    return t && t->kind == kind ? t : nullptr;
}

// In order of registration, which the hash maps would not keep.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

}  // namespace Tarnwick
