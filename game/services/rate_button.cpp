#include "game/services/rate_button.hpp"

#include "platform/app/open_url.hpp"
#include "platform/app/settings.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void RateButton::reflect(Reflector& r) { r.method("RateUs", &RateButton::RateUs); }

// The package identifier goes in as it is: the settings only let a package name's characters in.
void RateButton::RateUs() { engine().addresses().open(std::string(kStorePrefix) + engine().settings().storePackage); }

}  // namespace egg
