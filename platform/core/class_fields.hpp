#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/reflect.hpp"

namespace egg {

// The game's class-wide (static) fields, registered by name so that the test harness can put
// them back to their launch values before every scenario and the report can print them.
class ClassFields {
public:
  static ClassFields& instance();

  template <class T>
  void add(std::string name, T* field, T launchValue) {
    for (auto& e : entries_)
      if (e.name == name) return;
    FieldPtr ptr;
    if constexpr (std::is_base_of_v<ComponentRefBase, T>)
      ptr = static_cast<ComponentRefBase*>(field);
    else
      ptr = field;
    entries_.push_back({std::move(name), ptr, [field, launchValue] { *field = launchValue; }});
  }

  void resetAll();
  nlohmann::json toJson() const;
  const FieldPtr* find(std::string_view name) const;

private:
  struct Entry {
    std::string name;
    FieldPtr field;
    std::function<void()> reset;
  };
  std::vector<Entry> entries_;
};

}  // namespace egg
