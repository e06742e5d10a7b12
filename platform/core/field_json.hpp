#pragma once
#include <nlohmann/json.hpp>

#include "platform/core/reflect.hpp"

namespace egg {

// Reads field values as JSON for the report and the trace.
nlohmann::json fieldToJson(const FieldPtr& f);
nlohmann::json componentFieldsToJson(Component& c);

}  // namespace egg
