#pragma once
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Tarnwick {

class Component;
class ContentStore;
class SceneObject;

// A reference by name path to an object inside the template or scene being built; resolved
// after the whole copy exists, before any creation step runs.
struct ObjectRefRequest {
    std::string path;
    std::function<void(SceneObject* target)> assign;  // target is null when the path finds nothing
    std::string file;
    int line = 0;
    std::string field;
};

// Where a read is happening, and where its errors go.
struct ReadContext {
    std::string file;
    std::vector<std::string>* errors = nullptr;
    const ContentStore* store = nullptr;
    std::vector<ObjectRefRequest>* object_refs = nullptr;  // null outside templates and scenes
    std::string field;  // dotted path of the field being read, for messages

    // "file:line: field 'x': message"
    void Error(const JsonValue& at, const std::string& message);
    void Error(int line, const std::string& message);
    int error_count = 0;
    const Asset* FindAsset(std::string_view id) const;
    // Sets the field path to its first `outer` characters plus "[i]"; the path
    // grows in place, so a list read makes no new string per item.
    void EnterItem(size_t outer, size_t i);
};

// Enumerations readable from content by name or number.
struct EnumEntry {
    const char* name;
    int value;
};
template <typename E>
struct EnumNames;  // specialise with: static std::span<const EnumEntry> Entries();

#define TW_ENUM_NAMES(Type, ...)                                          \
    template <>                                                           \
    struct EnumNames<Type> {                                              \
        static std::span<const ::Tarnwick::EnumEntry> Entries() {         \
            static const ::Tarnwick::EnumEntry entries[] = {__VA_ARGS__}; \
            return entries;                                               \
        }                                                                 \
    };

template <typename E>
const char* EnumName(E value) {
    for (auto& e : EnumNames<E>::Entries())
        if (e.value == static_cast<int>(value)) return e.name;
    return "";
}

struct TypeInfo;

// One content setting of a type: its name, how to read it, its default and its schema.
struct FieldInfo {
    std::string name;
    std::string type_name;  // for documentation
    std::function<void(void* self, const JsonValue& value, ReadContext& ctx)> read;
    std::function<nlohmann::json(const void* self)> write;
    std::function<nlohmann::json()> schema;
};

// A method without arguments that content can name (a button's click target, for example).
struct MethodInfo {
    std::string name;
    std::function<void(void* self)> call;
};

// One member of an object value with the field it sets, looked up once (TypeInfo::Plan): a
// template's settings are read into every copy of it, and the lookups are the same each time.
struct PlannedSetting {
    const std::string* key;
    const JsonValue* value;
    const FieldInfo* field;  // nullptr: not a setting of the type
};

// A registered type: component, asset or inline value record.
struct TypeInfo {
    enum class Kind { Component, Asset, Struct };
    std::string name;
    Kind kind = Kind::Struct;
    std::string base;  // registered name of the base type, when any
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Object>()> create;  // components and assets
    std::function<void*(Object*)> self;               // Object* to the registered type's this
    std::function<const void*()> defaults;            // a default-constructed instance, for docs
    // Checks settings that only make sense together, once an object value has been read
    // (Fields::Check); reports through ctx.
    std::function<void(const void* self, const JsonValue& value, ReadContext& ctx)> check;
    int creation_order = 0;
    // A component of the game's own behaviour, switched off with its object's culling; engine
    // parts (drawing, sound, physics, interface) are not.
    bool behaviour = false;
    const std::type_info* cpp_type = nullptr;  // the C++ type created

    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    // Reads every member of an object value into self; unknown members are errors, except
    // those listed in skip.
    void ReadObject(void* self, const JsonValue& value, ReadContext& ctx,
                    std::initializer_list<std::string_view> skip = {}) const;
    // The members ReadObject would read from value, with their fields (none when value is not
    // an object). The plan points into value and into this type, which must outlive it.
    std::vector<PlannedSetting> Plan(const JsonValue& value, std::initializer_list<std::string_view> skip = {}) const;
    // Reads as ReadObject does, from a plan made of this value.
    void ReadPlanned(void* self, const JsonValue& value, std::span<const PlannedSetting> plan,
                     ReadContext& ctx) const;
    nlohmann::json Schema() const;
};

template <typename T>
class Fields;

template <typename T>
concept Describable = requires(Fields<T>& f) {
    T::Describe(f);
};

// How a C++ field type is read from JSON, documented and written back.
template <typename T, typename Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void Read(const JsonValue& v, bool& out, ReadContext& ctx) {
        if (!v.IsBool())
            return ctx.Error(v, std::string("expected true or false, found ") + JsonValue::KindName(v.kind));
        out = v.boolean;
    }
    static nlohmann::json Write(const bool& v) { return v; }
    static nlohmann::json Schema() { return {{"type", "boolean"}}; }
    static std::string Name() { return "bool"; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const JsonValue& v, T& out, ReadContext& ctx) {
        if (!v.IsNumber() || !v.is_integer) return ctx.Error(v, "expected an integer");
        // The upper bound as a power of two: max itself rounds up to it for 64-bit types, and
        // casting that to T is undefined.
        if (v.number < static_cast<double>(std::numeric_limits<T>::min()) ||
            v.number >= std::ldexp(1.0, std::numeric_limits<T>::digits))
            return ctx.Error(v, "integer out of range");
        out = static_cast<T>(v.number);
    }
    static nlohmann::json Write(const T& v) { return v; }
    static nlohmann::json Schema() { return {{"type", "integer"}}; }
    static std::string Name() { return "int"; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const JsonValue& v, T& out, ReadContext& ctx) {
        if (!v.IsNumber())
            return ctx.Error(v, std::string("expected a number, found ") + JsonValue::KindName(v.kind));
        if (!std::isfinite(v.number) || std::fabs(v.number) > std::numeric_limits<T>::max())
            return ctx.Error(v, "number out of range");
        out = static_cast<T>(v.number);
    }
    static nlohmann::json Write(const T& v) { return v; }
    static nlohmann::json Schema() { return {{"type", "number"}}; }
    static std::string Name() { return "float"; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const JsonValue& v, std::string& out, ReadContext& ctx) {
        if (!v.IsString())
            return ctx.Error(v, std::string("expected a string, found ") + JsonValue::KindName(v.kind));
        out = v.string;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
    static nlohmann::json Schema() { return {{"type", "string"}}; }
    static std::string Name() { return "string"; }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const JsonValue& v, E& out, ReadContext& ctx) {
        for (auto& e : EnumNames<E>::Entries()) {
            if ((v.IsString() && v.string == e.name) ||
                (v.IsNumber() && v.is_integer && v.number == e.value)) {
                out = static_cast<E>(e.value);
                return;
            }
        }
        std::string names;
        for (auto& e : EnumNames<E>::Entries()) names += (names.empty() ? "" : ", ") + std::string(e.name);
        ctx.Error(v, "expected one of " + names);
    }
    static nlohmann::json Write(const E& v) { return EnumName(v); }
    static nlohmann::json Schema() {
        nlohmann::json names = nlohmann::json::array(), values = nlohmann::json::array();
        for (auto& e : EnumNames<E>::Entries()) {
            names.push_back(e.name);
            values.push_back(e.value);
        }
        return {{"oneOf", {{{"enum", names}}, {{"enum", values}}}}};
    }
    static std::string Name() { return "enum"; }
};

namespace detail {
void ReadFloats(const JsonValue& v, float* out, int min_count, int max_count, int& count, ReadContext& ctx);
nlohmann::json FloatArraySchema(int min_count, int max_count);
}  // namespace detail

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const JsonValue& v, V& out, ReadContext& ctx) {
        float f[4];
        int n = 0;
        detail::ReadFloats(v, f, N, N, n, ctx);
        if (n == N)
            for (int i = 0; i < N; ++i) out[i] = f[i];
    }
    static nlohmann::json Write(const V& v) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static nlohmann::json Schema() { return detail::FloatArraySchema(N, N); }
    static std::string Name() { return "vector" + std::to_string(N); }
};

// [x, y, z] Euler angles in degrees, or [x, y, z, w] as a quaternion.
template <>
struct FieldCodec<Quat> {
    static void Read(const JsonValue& v, Quat& out, ReadContext& ctx);
    static nlohmann::json Write(const Quat& q) {
        Vec3 e = Math::EulerAngles(q);
        return {e.x, e.y, e.z};
    }
    static nlohmann::json Schema() { return detail::FloatArraySchema(3, 4); }
    static std::string Name() { return "rotation"; }
};

// [r, g, b] or [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const JsonValue& v, Color& out, ReadContext& ctx);
    static nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static nlohmann::json Schema();
    static std::string Name() { return "colour"; }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static void Read(const JsonValue& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.IsArray())
            return ctx.Error(v, std::string("expected an array, found ") + JsonValue::KindName(v.kind));
        std::vector<T> result;
        result.reserve(v.items.size());
        const size_t outer = ctx.field.size();
        for (size_t i = 0; i < v.items.size(); ++i) {
            ctx.EnterItem(outer, i);
            result.emplace_back();
            FieldCodec<T>::Read(v.items[i], result.back(), ctx);
        }
        ctx.field.resize(outer);
        out = std::move(result);
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (auto& x : v) a.push_back(FieldCodec<T>::Write(x));
        return a;
    }
    static nlohmann::json Schema() { return {{"type", "array"}, {"items", FieldCodec<T>::Schema()}}; }
    static std::string Name() { return "array of " + FieldCodec<T>::Name(); }
};

// Reference to another asset by id; null or "" for none.
template <typename T>
struct FieldCodec<const T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Read(const JsonValue& v, const T*& out, ReadContext& ctx) {
        if (v.IsNull() || (v.IsString() && v.string.empty())) {
            out = nullptr;
            return;
        }
        if (!v.IsString()) return ctx.Error(v, "expected an asset id string");
        const Asset* a = ctx.FindAsset(v.string);
        if (!a) return ctx.Error(v, "unknown asset '" + v.string + "'");
        const T* t = dynamic_cast<const T*>(a);
        if (!t) return ctx.Error(v, "asset '" + v.string + "' is not of the expected kind");
        out = t;
    }
    static nlohmann::json Write(const T* const& v) {
        return v ? nlohmann::json(v->AssetId()) : nlohmann::json(nullptr);
    }
    static nlohmann::json Schema() { return {{"type", {"string", "null"}}, {"description", "asset id"}}; }
    static std::string Name() { return "asset"; }
};

void ReadObjectRefPath(const JsonValue& v, ReadContext& ctx, std::function<void(SceneObject*)> assign);

// Reference by name path ("Body/Head", "" for the root) to an object, or to a component of
// type T on that object, inside the same template or scene.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static void Read(const JsonValue& v, Ref<T>& out, ReadContext& ctx) {
        Ref<T>* target = &out;
        ReadObjectRefPath(v, ctx, [target](SceneObject* o) {
            if constexpr (std::is_base_of_v<Component, T>) {
                *target = Ref<T>(o ? o->template GetComponent<T>() : nullptr);
            } else {
                *target = Ref<T>(o);
            }
        });
    }
    static nlohmann::json Write(const Ref<T>&) { return nullptr; }
    static nlohmann::json Schema() { return {{"type", {"string", "null"}}, {"description", "object path"}}; }
    static std::string Name() { return "object reference"; }
};

const TypeInfo& StructTypeInfo(const std::string& name, const std::function<void(TypeInfo&)>& build);

// An inline record with its own field table (T::Describe).
template <Describable T>
requires(!std::is_base_of_v<Object, T>) struct FieldCodec<T> {
    static const TypeInfo& Info();
    static void Read(const JsonValue& v, T& out, ReadContext& ctx) {
        if (!v.IsObject())
            return ctx.Error(v, std::string("expected an object, found ") + JsonValue::KindName(v.kind));
        std::string field = ctx.field;
        Info().ReadObject(&out, v, ctx);
        ctx.field = field;
    }
    static nlohmann::json Write(const T& v) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& f : Info().fields) o[f.name] = f.write(&v);
        return o;
    }
    static nlohmann::json Schema() { return Info().Schema(); }
    static std::string Name() { return "record"; }
};

// Builder of a type's field table; each type declares `static void Describe(Fields<T>&)`.
template <typename T>
class Fields {
public:
    explicit Fields(TypeInfo& info) : info_(info) {}

    // One content setting, read into the member with the codec of its C++ type.
    template <typename M>
    Fields& Field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.type_name = FieldCodec<M>::Name();
        f.read = [member](void* self, const JsonValue& v, ReadContext& ctx) {
            FieldCodec<M>::Read(v, static_cast<T*>(self)->*member, ctx);
        };
        f.write = [member](const void* self) {
            return FieldCodec<M>::Write(static_cast<const T*>(self)->*member);
        };
        f.schema = [] { return FieldCodec<M>::Schema(); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A method without arguments that content may call by name (see MethodInfo).
    template <typename R>
    Fields& Method(const char* name, R (T::*method)()) {
        info_.methods.push_back({name, [method](void* self) { (static_cast<T*>(self)->*method)(); }});
        return *this;
    }

    // A check of the settings taken together, run after each object value is read into T
    // (sizes whose product must stay bounded, for example).
    Fields& Check(void (*fn)(const T& self, const JsonValue& value, ReadContext& ctx)) {
        info_.check = [fn](const void* self, const JsonValue& v, ReadContext& ctx) {
            fn(*static_cast<const T*>(self), v, ctx);
        };
        return *this;
    }

    // The settings of a base class, read through it.
    template <typename B>
    requires std::is_base_of_v<B, T> && Describable<B> Fields& Base() {
        TypeInfo base;
        Fields<B> fb(base);
        B::Describe(fb);
        for (auto& bf : base.fields) {
            FieldInfo f = bf;
            f.read = [r = bf.read](void* self, const JsonValue& v, ReadContext& ctx) {
                r(static_cast<B*>(static_cast<T*>(self)), v, ctx);
            };
            f.write = [w = bf.write](const void* self) {
                return w(static_cast<const B*>(static_cast<const T*>(self)));
            };
            info_.fields.push_back(std::move(f));
        }
        for (auto& bm : base.methods)
            info_.methods.push_back(
                {bm.name, [c = bm.call](void* self) { c(static_cast<B*>(static_cast<T*>(self))); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <Describable T>
requires(!std::is_base_of_v<Object, T>) const TypeInfo& FieldCodec<T>::Info() {
    static const TypeInfo& info = StructTypeInfo(typeid(T).name(), [](TypeInfo& ti) {
        ti.kind = TypeInfo::Kind::Struct;
        Fields<T> f(ti);
        T::Describe(f);
        static const T defaults{};
        ti.defaults = [] { return static_cast<const void*>(&defaults); };
    });
    return info;
}

// Every registered component and asset type, by name. Registration happens in one visible
// place per library (RegisterEngineTypes, RegisterGameTypes).
class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <typename T>
    TypeInfo& AddComponent(const std::string& name, const std::string& base = "") {
        return Add<T>(name, TypeInfo::Kind::Component, base);
    }
    // A component that is a behaviour (see TypeInfo::behaviour): every component type the game
    // registers, and engine types that say so.
    template <typename T>
    TypeInfo& AddBehaviour(const std::string& name, const std::string& base = "") {
        TypeInfo& info = Add<T>(name, TypeInfo::Kind::Component, base);
        info.behaviour = true;
        return info;
    }
    template <typename T>
    TypeInfo& AddAsset(const std::string& name, const std::string& base = "") {
        return Add<T>(name, TypeInfo::Kind::Asset, base);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::string_view name, TypeInfo::Kind kind) const;
    std::vector<const TypeInfo*> All() const;
    // The type registered first for this C++ type, for objects made in code.
    const TypeInfo* Find(const std::type_info& type) const;
    // Whether a component is a behaviour, by the type it was made as (or its C++ type).
    static bool IsBehaviour(const Component& component);

private:
    template <typename T>
    TypeInfo& Add(const std::string& name, TypeInfo::Kind kind, const std::string& base) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->kind = kind;
        info->base = base;
        info->cpp_type = &typeid(T);
        if constexpr (Describable<T>) {
            Fields<T> f(*info);
            T::Describe(f);
        }
        info->create = [] {
            T* made = new T();
            if constexpr (std::is_base_of_v<Component, T>) ComponentSteps::Mark<T>(*made);
            return std::unique_ptr<Object>(made);
        };
        info->self = [](Object* o) -> void* { return static_cast<T*>(o); };
        info->defaults = [] {
            static const T defaults{};
            return static_cast<const void*>(&defaults);
        };
        return Insert(std::move(info));
    }
    TypeInfo& Insert(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

}  // namespace Tarnwick
