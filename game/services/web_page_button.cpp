/*
 * Registers redirect by name; a call opens the web page address that the engine's settings hold at
 * that moment.
 */
#include "game/services/web_page_button.hpp"

#include "platform/app/open_url.hpp"
#include "platform/app/settings.hpp"
#include "platform/engine/engine.hpp"

namespace egg {

void WebPageButton::reflect(Reflector& r) { r.method("redirect", &WebPageButton::redirect); }

void WebPageButton::redirect() { engine().addresses().open(engine().settings().webPage); }

}  // namespace egg
