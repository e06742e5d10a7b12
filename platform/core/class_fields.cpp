/*
 * Keeps a list of pointers to static fields under unique names, which it can reset to their launch
 * values, print as JSON or search by name.
 */
#include "platform/core/class_fields.hpp"

#include "platform/core/field_json.hpp"

namespace egg {

ClassFields& ClassFields::instance() {
  static ClassFields f;
  return f;
}

void ClassFields::resetAll() {
  for (auto& e : entries_) e.reset();
}

nlohmann::json ClassFields::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (auto& e : entries_) j[e.name] = fieldToJson(e.field);
  return j;
}

const FieldPtr* ClassFields::find(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return &e.field;
  return nullptr;
}

}  // namespace egg
