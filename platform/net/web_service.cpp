#include "platform/net/web_service.hpp"

namespace egg {

std::shared_ptr<WebRequest> WebService::get(std::string url, RequestOptions options) {
  if (url.empty()) return failedAtOnce(std::move(url), "no address given");
  return start(std::move(url), options);
}

std::shared_ptr<WebRequest> WebService::failedAtOnce(std::string url, std::string error) {
  auto request = std::make_shared<WebRequest>();
  request->url_ = std::move(url);
  request->done_ = true;
  request->progress_ = 1.f;
  request->error_ = std::move(error);
  return request;
}

}  // namespace egg
