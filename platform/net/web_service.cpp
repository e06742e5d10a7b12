#include "platform/net/web_service.hpp"

namespace egg {

std::shared_ptr<WebRequest> WebService::get(std::string url, RequestOptions options) {
  if (url.empty()) {
    // Such a request is over before it starts and never changes: one serves every caller, so
    // a probe with no host to ask costs nothing each time.
    if (!noAddress_) noAddress_ = failedAtOnce({}, "no address given");
    return noAddress_;
  }
  return start(std::move(url), options);
}

std::shared_ptr<WebRequest> WebService::failedAtOnce(std::string url, std::string error) {
  auto request = std::make_shared<WebRequest>();
  request->url_ = std::move(url);
  request->finish(0, std::move(error), {});
  return request;
}

void WebRequest::finish(int status, std::string error, std::string body) {
  done_ = true;
  progress_ = 1.f;
  status_ = status;
  error_ = std::move(error);
  text_ = std::move(body);
}

}  // namespace egg
