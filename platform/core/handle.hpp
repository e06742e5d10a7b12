#pragma once
#include <memory>
#include <typeinfo>

namespace egg {

class GameObject;
class Component;

// A life token is owned by the thing it guards; handles keep a weak view of it, so a handle to a
// destroyed object reads as empty the moment destroy() is called, long before its memory goes.
using LifeToken = std::shared_ptr<char>;
using LifeView = std::weak_ptr<char>;

class ObjectRef {
public:
  ObjectRef() = default;
  ObjectRef(GameObject* obj);  // NOLINT: implicit on purpose, refs are handed around like pointers
  GameObject* get() const { return life_.expired() ? nullptr : ptr_; }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

private:
  GameObject* ptr_ = nullptr;
  LifeView life_;
};

// Untyped part of a component handle; the scene loader fills it by path and checks the type.
// Handles are usable where the component class is only declared (headers refer to each other
// freely); the casts happen only where one is assigned.
class ComponentRefBase {
public:
  Component* getBase() const { return life_.expired() ? nullptr : base_; }
  // Takes c if it is of the handle's type; false (and the handle unchanged) otherwise.
  virtual bool assign(Component* c) = 0;
  bool accepts(const Component* c) { return tryType(c); }
  void reset() {
    base_ = nullptr;
    life_.reset();
    clearTyped();
  }

protected:
  ComponentRefBase() = default;
  ComponentRefBase(const ComponentRefBase&) = default;
  ComponentRefBase& operator=(const ComponentRefBase&) = default;
  ~ComponentRefBase() = default;
  virtual bool tryType(const Component* c) const = 0;
  virtual void clearTyped() = 0;
  void setBase(Component* c);  // defined with Component (needs its life token)
  bool expired() const { return life_.expired(); }

private:
  Component* base_ = nullptr;
  LifeView life_;
};

template <class T>
class Ref final : public ComponentRefBase {
public:
  Ref() = default;
  Ref(T* c) {  // NOLINT: implicit like a pointer
    typed_ = c;
    setBase(c);
  }
  Ref(const Ref&) = default;
  Ref& operator=(const Ref&) = default;
  T* get() const { return expired() ? nullptr : typed_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool assign(Component* c) override {
    T* t = dynamic_cast<T*>(c);
    if (c && !t) return false;
    typed_ = t;
    setBase(c);
    return true;
  }

private:
  bool tryType(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  void clearTyped() override { typed_ = nullptr; }
  T* typed_ = nullptr;
};

}  // namespace egg
