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
  void reset() { ptr_ = nullptr; life_.reset(); }

private:
  GameObject* ptr_ = nullptr;
  LifeView life_;
};

// Untyped part of a component handle; the scene loader fills it by path and checks the type.
class ComponentRefBase {
public:
  Component* getBase() const { return life_.expired() ? nullptr : ptr_; }
  void setBase(Component* c);
  void reset() { ptr_ = nullptr; life_.reset(); }
  virtual bool accepts(const Component* c) const = 0;
  virtual const std::type_info& expectedType() const = 0;

protected:
  ComponentRefBase() = default;
  ComponentRefBase(const ComponentRefBase&) = default;
  ComponentRefBase& operator=(const ComponentRefBase&) = default;
  ~ComponentRefBase() = default;

private:
  Component* ptr_ = nullptr;
  LifeView life_;
};

template <class T>
class Ref final : public ComponentRefBase {
public:
  Ref() = default;
  Ref(T* c) { setBase(c); }  // NOLINT: implicit like a pointer
  Ref(const Ref&) = default;
  Ref& operator=(const Ref&) = default;
  T* get() const { return static_cast<T*>(getBase()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool accepts(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  const std::type_info& expectedType() const override { return typeid(T); }
};

}  // namespace egg
