#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace egg {

// No answer is kept beyond this: the game's answers are a few kilobytes, and an endless one
// would otherwise grow until memory runs out.
constexpr size_t kMaxAnswerBytes = 256u << 10;

struct RequestOptions {
  long connectTimeoutMs = 5000;       // reaching the host, name lookup included; 0: no limit
  long totalTimeoutMs = 10000;        // the whole request; 0: no limit
  size_t maxBytes = kMaxAnswerBytes;  // a longer answer fails; never more than kMaxAnswerBytes
};

// One web GET. The game reads it on the main thread; what it shows changes only inside
// WebService::poll(), so a routine sees a steady state for the whole of a frame.
class WebRequest {
public:
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  // 0 until the answer's headers arrive, then bytes received / content length (0.5 while the
  // length is unknown), 1 once done.
  float progress() const { return progress_; }
  // Empty on success. "HTTP 404" for a status of 400 and above, "HTTP 302: redirect to <address>
  // not followed", "answer longer than <n> bytes", otherwise the transfer's own error text
  // (refused connection, time-out, bad address...).
  const std::string& error() const { return error_; }
  int status() const { return status_; }  // 0 when no answer came
  const std::string& text() const { return text_; }

private:
  friend class WebService;
  friend class WebRequests;
  friend class FetchWebService;
  // The one way a request ends, whichever backend carried it.
  void finish(int status, std::string error, std::string body);
  std::string url_;
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  int status_ = 0;
  std::string text_;
};

// Where the game's web requests go: the network (WebRequests) or nowhere (NullWebService).
class WebService {
public:
  virtual ~WebService() = default;

  // Starts a request. An empty address fails at once (done, with an error) without touching the
  // network. Dropping the last reference to a request that is still running cancels it.
  std::shared_ptr<WebRequest> get(std::string url, RequestOptions options = {});

  // Hands finished results and fresh progress to the requests. Main thread, once a frame, before
  // the game's hooks; never waits for the network.
  virtual void poll() = 0;
  virtual size_t inFlight() const = 0;

  // The address to ask for one that comes from scene data: empty where this run sends nothing
  // anywhere on its own, so its request fails at once.
  virtual std::string sceneAddress(const std::string& fromSceneData) const = 0;

protected:
  // Called with a non-empty address.
  virtual std::shared_ptr<WebRequest> start(std::string url, const RequestOptions& options) = 0;
  // A request that is over before it began: done, with `error`, and nothing sent.
  static std::shared_ptr<WebRequest> failedAtOnce(std::string url, std::string error);

private:
  std::shared_ptr<WebRequest> noAddress_;
};

}  // namespace egg
