#pragma once
#include <string>
#include <vector>

namespace egg {

// The player's languages, most preferred first, as the system gives them ("de_AT", "fr", ...).
std::vector<std::string> preferredLanguages();

}  // namespace egg
