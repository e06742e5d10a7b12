#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/handle.hpp"
#include "platform/core/math.hpp"

namespace egg {

class Component;
class Routine;
struct Blueprint;

// A template object from scene data, held by fields that spawn copies of it.
struct TemplateRef {
  std::shared_ptr<const Blueprint> blueprint;
  std::string name;
  explicit operator bool() const { return blueprint != nullptr; }
};

// A field naming an asset that a module above this one keeps (a sound clip): the loader hands
// over the name, the asset's own module looks it up.
class NamedAssetRef {
public:
  // Takes the name and looks it up; false when there is no such asset.
  virtual bool bind(const std::string& name) = 0;
  virtual const std::string& name() const = 0;
  virtual bool bound() const = 0;
  // What the asset is called in messages, e.g. "sound clip".
  virtual const char* kindLabel() const = 0;

protected:
  NamedAssetRef() = default;
  NamedAssetRef(const NamedAssetRef&) = default;
  NamedAssetRef& operator=(const NamedAssetRef&) = default;
  ~NamedAssetRef() = default;
};

// One call bound in scene data: a button's click, a drag event.
struct MethodBinding {
  ComponentRefBase* target() { return &ref; }
  struct AnyRef final : ComponentRefBase {
    bool assign(Component* c) override {
      setBase(c);
      return true;
    }
    bool tryType(const Component*) const override { return true; }
    void clearTyped() override {}
  } ref;
  std::string method;
};
using EventList = std::vector<MethodBinding>;
void invokeEvent(EventList& list);

// Every kind of field the scene data and the report know how to read and write.
using FieldPtr = std::variant<bool*, int*, float*, std::string*, vec2*, vec3*, vec4*, quat*, ObjectRef*,
                              ComponentRefBase*, TemplateRef*, std::vector<TemplateRef>*, std::vector<ObjectRef>*,
                              std::vector<std::string>*, std::vector<vec3>*, EventList*, NamedAssetRef*>;

// Checks the scene loader makes on a field beyond its type.
struct FieldRule {
  bool required = false;  // the scene data must give it (a reference must not be empty)
  int minCount = -1;      // lists: at least this many entries
  static FieldRule mustGive() { return {true, -1}; }
  static FieldRule atLeast(int n) { return {true, n}; }
};

// A component declares its fields and named methods once; loaders, the report and the method
// registry each walk that declaration with their own Reflector.
class Reflector {
public:
  virtual ~Reflector() = default;
  virtual void onField(const char* name, FieldPtr field, const FieldRule& rule) = 0;
  virtual void onMethod(const char* /*name*/, std::function<void(Component&)> /*call*/) {}
  virtual void onRoutine(const char* /*name*/, std::function<Routine(Component&)> /*make*/) {}

  template <class T>
  void field(const char* name, T& value, const FieldRule& rule = {}) {
    if constexpr (std::is_base_of_v<ComponentRefBase, T>)
      onField(name, static_cast<ComponentRefBase*>(&value), rule);
    else if constexpr (std::is_base_of_v<NamedAssetRef, T>)
      onField(name, static_cast<NamedAssetRef*>(&value), rule);
    else
      onField(name, &value, rule);
  }

  template <class C>
  void method(const char* name, void (C::*fn)()) {
    onMethod(name, [fn](Component& c) { (static_cast<C&>(c).*fn)(); });
  }
  template <class C>
  void method(const char* name, Routine (C::*fn)()) {
    onRoutine(name, [fn](Component& c) { return (static_cast<C&>(c).*fn)(); });
  }
};

}  // namespace egg
