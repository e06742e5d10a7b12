#include "game/services/json_formatter.hpp"

#include "platform/app/settings.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"
#include "platform/net/web_service.hpp"

namespace egg {

void JSONFormatter::reflect(Reflector& r) {
  r.field("JSONLink", JSONLink);
  r.method("GetFacebookReward", &JSONFormatter::GetFacebookReward);
}

void JSONFormatter::onCreate() { scene().keepAcrossLoads(gameObject()); }

void JSONFormatter::onStart() { startRoutine(GetFacebookReward()); }

Routine JSONFormatter::GetFacebookReward() {
  WebService& web = engine().web();
  // An address in the scene data is the scene's own; without one, the settings name it (empty in
  // a headless run that names none, so nothing is sent).
  const std::string address = JSONLink.empty() ? engine().settings().jsonLink : web.sceneAddress(JSONLink);
  // A plain GET carries no body, so there is nothing to send in chunks.
  auto request = web.get(address);
  request_ = request;
  // g++ 12 destroys captures of a lambda temporary in a co_await twice: capture a plain pointer
  // (the local keeps the request alive).
  const WebRequest* pending = request.get();
  co_await until([pending] { return pending->done(); });
  // An address left blank on purpose is no news; only a real address that failed is.
  if (!request->url().empty() && !request->error().empty())
    logLine("JSONFormatter: " + request->url() + ": " + request->error());
}

}  // namespace egg
