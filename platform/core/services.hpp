#pragma once
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace egg {

// The worlds and services of a running game, found by type. The engine provides them; a module
// below the engine reaches its own world here, so it never needs to know the engine.
class Services {
public:
  template <class T>
  void provide(T* service) {
    const size_t i = id<T>();
    if (i >= slots_.size()) slots_.resize(i + 1, nullptr);
    slots_[i] = service;
  }
  // Withdraws a service only if it is still the one provided (a newer one may have replaced it).
  template <class T>
  void withdraw(const T* service) {
    if (find<T>() == service) provide<T>(nullptr);
  }
  template <class T>
  T* find() const {
    const size_t i = id<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i]) : nullptr;
  }
  template <class T>
  T& get() const {
    if (T* s = find<T>()) return *s;
    missing(typeid(T).name());
  }

private:
  static size_t nextId();
  template <class T>
  static size_t id() {
    static const size_t i = nextId();
    return i;
  }
  [[noreturn]] static void missing(const char* type);

  std::vector<void*> slots_;
};

}  // namespace egg
