#pragma once
#include <optional>
#include <string_view>

namespace egg {

// A whole text read as a decimal number ("12", "-0.5", "3e2"), whatever the process's locale:
// nothing before or after it, no plus sign. Empty for anything else and for an infinite result.
std::optional<double> readDecimal(std::string_view text);

}  // namespace egg
