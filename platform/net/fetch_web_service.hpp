#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/net/web_service.hpp"

namespace egg {

struct FetchTransfer;

// The browser build's web requests: the browser's own fetch, answered on the main thread between
// frames and handed to the requests by poll(). The browser follows redirects itself and keeps
// requests to other hosts under its own rules.
class FetchWebService final : public WebService {
public:
  FetchWebService() = default;
  // Requests still in flight finish in the browser and are dropped unread.
  ~FetchWebService() override;
  FetchWebService(const FetchWebService&) = delete;
  FetchWebService& operator=(const FetchWebService&) = delete;

  void poll() override;
  size_t inFlight() const override { return pending_.size(); }

  // The page asks no host but its own unless a setting names one: of the addresses in scene
  // data only those on the page's own host (a path from its root) are used.
  bool useSceneAddresses = true;
  std::string sceneAddress(const std::string& fromSceneData) const override {
    return useSceneAddresses && fromSceneData.starts_with("/") ? fromSceneData : std::string();
  }

private:
  std::shared_ptr<WebRequest> start(std::string url, const RequestOptions& options) override;

  struct Pending {
    std::shared_ptr<FetchTransfer> transfer;
    std::weak_ptr<WebRequest> request;
  };
  std::vector<Pending> pending_;
};

}  // namespace egg
