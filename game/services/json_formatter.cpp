#include "game/services/json_formatter.hpp"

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
  // A plain GET carries no body, so there is nothing to send in chunks.
  auto request = web.get(web.sceneAddress(JSONLink));
  request_ = request;
  // g++ 12 destroys captures of a lambda temporary in a co_await twice: capture a plain pointer
  // (the local keeps the request alive).
  const WebRequest* pending = request.get();
  co_await until([pending] { return pending->done(); });
  // Headless runs blank the address on purpose; only a real address that failed is news.
  if (!request->url().empty() && !request->error().empty())
    logLine("JSONFormatter: " + request->url() + ": " + request->error());
}

}  // namespace egg
