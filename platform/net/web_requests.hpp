#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace egg {

class Engine;
struct WebTransfer;
struct WebWorkerState;

struct RequestOptions {
  long connectTimeoutMs = 5000;  // reaching the host, name lookup included; 0: no limit
  long totalTimeoutMs = 10000;   // the whole request; 0: no limit
  size_t maxBytes = 32u << 20;   // a longer answer fails rather than filling memory
};

// One web GET. The game reads it on the main thread; what it shows changes only inside
// WebRequests::poll(), so a routine sees a steady state for the whole of a frame.
class WebRequest {
public:
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  // 0 until the answer's headers arrive, then bytes received / content length (0.5 while the
  // length is unknown), 1 once done.
  float progress() const { return progress_; }
  // Empty on success. "HTTP 404" for a status of 400 and above, otherwise the transfer's own
  // error text (refused connection, time-out, bad address...).
  const std::string& error() const { return error_; }
  int status() const { return status_; }  // 0 when no answer came
  const std::string& text() const { return text_; }

private:
  friend class WebRequests;
  std::string url_;
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  int status_ = 0;
  std::string text_;
};

// The engine's web requests: libcurl's multi interface driven on one worker thread (secure
// handshakes stall a transfer loop for tens of milliseconds, which no frame may absorb), with
// results handed to the main thread by poll(). Only http and https are used; an address without
// a scheme is taken as plain http.
class WebRequests {
public:
  WebRequests();
  // Aborts whatever is still in flight; returns promptly even when a name lookup is stuck.
  ~WebRequests();
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  // Starts a request. An empty address fails at once (done, with an error) without touching the
  // network. Dropping the last reference to a request that is still running cancels it.
  std::shared_ptr<WebRequest> get(std::string url, RequestOptions options = {});

  // Hands finished results and fresh progress to the requests. Main thread, once a frame, before
  // the game's hooks; never waits for the network.
  void poll();

  size_t inFlight() const { return pending_.size(); }

  // Headless runs send nothing anywhere on their own: addresses that come from scene data read as
  // empty there, so their requests fail at once.
  bool useSceneAddresses = true;
  std::string sceneAddress(const std::string& fromSceneData) const {
    return useSceneAddresses ? fromSceneData : std::string();
  }

private:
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
