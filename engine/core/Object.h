#pragma once
#include <memory>
#include <type_traits>

namespace Tarnwick {

// Root of everything the engine can hand out a weak handle to (scene objects, components).
// An object with handles owns a small shared cell pointing back at it, made at its first
// handle (most objects never get one); destruction clears the cell, so every handle made from
// it reads as none from then on.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        if (cell_) *cell_ = nullptr;
    }

    // False once the engine has started destroying this object.
    bool IsAlive() const { return alive_; }

protected:
    // Makes every handle read as none; the memory itself is released later by the owner.
    void Invalidate() {
        alive_ = false;
        if (cell_) *cell_ = nullptr;
    }

private:
    template <typename T>
    friend class Ref;
    const std::shared_ptr<Object*>& Cell() const {
        if (!cell_) cell_ = std::make_shared<Object*>(alive_ ? const_cast<Object*>(this) : nullptr);
        return cell_;
    }
    mutable std::shared_ptr<Object*> cell_;
    bool alive_ = true;
};

// Weak handle to an Object: safe to keep past one call, reads as none once the object is gone.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            cell_ = static_cast<const Object*>(object)->Cell();
            ptr_ = object;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : cell_(other.cell_), ptr_(other.ptr_) {}

    // The object, or nullptr once it is destroyed.
    T* Get() const { return (cell_ && *cell_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        cell_.reset();
        ptr_ = nullptr;
    }

private:
    template <typename U>
    friend class Ref;
    std::shared_ptr<Object*> cell_;
    T* ptr_ = nullptr;
};

}  // namespace Tarnwick
