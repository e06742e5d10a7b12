#pragma once
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/core/reflect.hpp"

namespace egg {

class Component;

// The per-frame hooks; a class that leaves one alone is skipped by the scene's walk for it.
enum FrameHookBits : unsigned {
  kPhysicsStepHook = 1u << 0,
  kFrameHook = 1u << 1,
  kLateFrameHook = 1u << 2,
  kBecameInvisibleHook = 1u << 3,
  kAllFrameHooks = 15u,
};

// Which of the per-frame hooks T overrides (anywhere below Component): a hook it inherits
// unchanged keeps Component's member type.
template <class T>
constexpr unsigned frameHooksOf() {
  using Plain = void (Component::*)();
  return (std::is_same_v<decltype(&T::onPhysicsStep), Plain> ? 0u : kPhysicsStepHook) |
         (std::is_same_v<decltype(&T::onFrame), Plain> ? 0u : kFrameHook) |
         (std::is_same_v<decltype(&T::onLateFrame), Plain> ? 0u : kLateFrameHook) |
         (std::is_same_v<decltype(&T::onBecameInvisible), Plain> ? 0u : kBecameInvisibleHook);
}

// A class whose runtime lists grow while it plays may hand their storage (emptied) from the old
// component to the one remade in its place: takeStorage() on the old, giveStorage() on the new.
template <class T>
concept KeepsStorage = requires(T& t) {
  t.giveStorage(t.takeStorage());
};

// What the engine knows of one component class: its scene-data name, how to make one and the
// methods that buttons, timed repeats and the headless runner may call by name.
struct ComponentType {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> make;
  // Ends the component at c and builds a default one of the same class in its place (a pooled
  // template copy starts again from exactly what a new one holds).
  void (*remake)(Component* c) = nullptr;
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
  std::map<std::string, std::function<Routine(Component&)>, std::less<>> routines;
  unsigned frameHooks = kAllFrameHooks;
  bool hasMethod(std::string_view m) const { return methods.count(m) || routines.count(m); }
};

class ComponentRegistry {
public:
  static ComponentRegistry& instance();

  template <class T>
  void add(std::string name) {
    addType(
        std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); }, frameHooksOf<T>(),
        [](Component* c) {
          T* t = static_cast<T*>(c);
          if constexpr (KeepsStorage<T>) {
            auto kept = t->takeStorage();
            t->~T();
            ::new (static_cast<void*>(t)) T();
            t->giveStorage(std::move(kept));
          } else {
            t->~T();
            ::new (static_cast<void*>(t)) T();
          }
        });
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(const std::type_info& t) const;
  template <class T>
  const ComponentType& of() const {
    return require(typeid(T));
  }
  const ComponentType& require(const std::type_info& t) const;
  std::vector<std::string> names() const;

private:
  void addType(std::string name, const std::type_info& t, std::function<std::unique_ptr<Component>()> make,
               unsigned frameHooks, void (*remake)(Component*));
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace egg
