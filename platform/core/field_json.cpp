/*
 * Turns reflected component fields into JSON and runs the calls stored in an event list.
 * componentFieldsToJson passes a local Reflector to the component's reflect, which reports fields
 * by name and typed pointer, and fieldToJson picks the JSON form from the pointed-to type.
 * References are written as paths or names instead of pointers, and their life tokens are checked
 * first, so a destroyed target is not read.
 */
#include "platform/core/field_json.hpp"

#include "platform/core/game_object.hpp"

namespace egg {

using nlohmann::json;

namespace {
json vecJson(const float* v, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(v[i]);
  return a;
}
// Joins path and type name with a colon, as in "Root/Door:Lock"; an unset reference or a destroyed
// component gives an empty string.
std::string refText(const ComponentRefBase& r) {
  Component* c = r.getBase();
  return c ? c->gameObject().path() + ":" + c->typeName() : std::string();
}
}  // namespace

json fieldToJson(const FieldPtr& f) {
  return std::visit(
      [](auto* p) -> json {
        using T = std::remove_pointer_t<decltype(p)>;
        // Branches are chosen at compile time, so a type added to FieldPtr needs its own branch
        // here to return a value.
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::string>)
          return *p;
        else if constexpr (std::is_same_v<T, vec2>)
          return vecJson(&p->x, 2);
        else if constexpr (std::is_same_v<T, vec3>)
          return vecJson(&p->x, 3);
        else if constexpr (std::is_same_v<T, vec4>)
          return vecJson(&p->x, 4);
        else if constexpr (std::is_same_v<T, quat>) {
          vec3 e = toEuler(*p);
          return vecJson(&e.x, 3);
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
          return p->get() ? json(p->get()->path()) : json(nullptr);
        } else if constexpr (std::is_same_v<T, ComponentRefBase>) {
          std::string s = refText(*p);
          return s.empty() ? json(nullptr) : json(s);
        } else if constexpr (std::is_same_v<T, TemplateRef>) {
          return p->blueprint ? json(p->name) : json(nullptr);
        } else if constexpr (std::is_same_v<T, std::vector<TemplateRef>>) {
          json a = json::array();
          for (auto& t : *p) a.push_back(t.name);
          return a;
        } else if constexpr (std::is_same_v<T, std::vector<ObjectRef>>) {
          json a = json::array();
          // Empty references are kept as null so the other entries keep their indexes.
          for (auto& o : *p) a.push_back(o.get() ? json(o.get()->path()) : json(nullptr));
          return a;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          return *p;
        } else if constexpr (std::is_same_v<T, std::vector<vec3>>) {
          json a = json::array();
          for (auto& v : *p) a.push_back(vecJson(&v.x, 3));
          return a;
        } else if constexpr (std::is_same_v<T, NamedAssetRef>) {
          return p->bound() ? json(p->name()) : json(nullptr);
        } else if constexpr (std::is_same_v<T, EventList>) {
          json a = json::array();
          for (auto& b : *p) a.push_back({{"target", refText(b.ref)}, {"method", b.method}});
          return a;
        }
      },
      f);
}

json componentFieldsToJson(Component& c) {
  struct Dumper final : Reflector {
    json out = json::object();
    void onField(const char* name, FieldPtr f, const FieldRule&) override { out[name] = fieldToJson(f); }
  } d;
  c.reflect(d);
  return d.out;
}

void invokeEvent(EventList& list) {
  // Each target is looked up just before its call, so a component destroyed by an earlier call in
  // the list is skipped.
  for (auto& b : list)
    if (Component* c = b.ref.getBase()) c->callMethod(b.method);
}

}  // namespace egg
