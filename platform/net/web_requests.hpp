#pragma once
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/web_service.hpp"

namespace egg {

struct WebTransfer;
struct WebWorkerState;

// The engine's web requests: libcurl's multi interface driven on one worker thread (secure
// handshakes stall a transfer loop for tens of milliseconds, which no frame may absorb), with
// results handed to the main thread by poll(). Only http and https are used; an address without
// a scheme is taken as plain http.
class WebRequests final : public WebService {
public:
  WebRequests();
  // Aborts whatever is still in flight; returns promptly even when a name lookup is stuck.
  ~WebRequests() override;
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  void poll() override;
  size_t inFlight() const override { return pending_.size(); }

  // Headless runs send nothing anywhere on their own: addresses that come from scene data read as
  // empty there, so their requests fail at once.
  bool useSceneAddresses = true;
  std::string sceneAddress(const std::string& fromSceneData) const override {
    return useSceneAddresses ? fromSceneData : std::string();
  }

private:
  std::shared_ptr<WebRequest> start(std::string url, const RequestOptions& options) override;

  struct Pending {
    std::shared_ptr<WebTransfer> transfer;
    std::weak_ptr<WebRequest> request;
  };
  // Shared with the worker, which keeps it alive if it has to be left behind at shutdown.
  std::shared_ptr<WebWorkerState> shared_;
  std::thread worker_;
  std::vector<Pending> pending_;
};

}  // namespace egg
