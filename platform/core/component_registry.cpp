/*
 * Holds one ComponentType per component class and finds it by scene-data name or by C++ type.
 * addType() fills the entry, then runs reflect() on a throwaway instance so that a collector can
 * record the class's callable methods and routines in it. Entries are never removed, so the
 * pointers handed out last as long as the registry.
 */
#include "platform/core/component_registry.hpp"

#include <stdexcept>

#include "platform/core/component.hpp"

namespace egg {

namespace {
// Walks reflect() once on a fresh instance to learn the methods of a class.
class MethodCollector final : public Reflector {
public:
  explicit MethodCollector(ComponentType& t) : t_(t) {}
  void onField(const char*, FieldPtr, const FieldRule&) override {}
  void onMethod(const char* name, std::function<void(Component&)> call) override { t_.methods[name] = std::move(call); }
  void onRoutine(const char* name, std::function<Routine(Component&)> make) override {
    t_.routines[name] = std::move(make);
  }

private:
  ComponentType& t_;
};
}  // namespace

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry r;
  return r;
}

void ComponentRegistry::addType(std::string name, const std::type_info& t,
                                std::function<std::unique_ptr<Component>()> make, unsigned frameHooks,
                                void (*remake)(Component*)) {
  if (byName_.count(name)) return;  // registering twice (tests, several entry points) is harmless
  auto type = std::make_unique<ComponentType>();
  type->name = name;
  type->type = std::type_index(t);
  type->make = std::move(make);
  type->frameHooks = frameHooks;
  type->remake = remake;
  // Registering constructs a component with no scene object behind it, so constructors and
  // reflect() must not use gameObject() or scene().
  auto probe = type->make();
  MethodCollector mc(*type);
  probe->reflect(mc);
  // The raw pointer is taken before the move below; the entry keeps its address when byName_
  // becomes its owner.
  byType_[type->type] = type.get();
  byName_[std::move(name)] = std::move(type);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(const std::type_info& t) const {
  auto it = byType_.find(std::type_index(t));
  return it == byType_.end() ? nullptr : it->second;
}

// For callers that cannot go on without the type: a miss throws, where find() returns null.
const ComponentType& ComponentRegistry::require(const std::type_info& t) const {
  if (auto* c = find(t)) return *c;
  throw std::logic_error(std::string("component class not registered: ") + t.name());
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  // The map is ordered by name, so the list comes out sorted.
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

}  // namespace egg
