/*
 * Runs web requests on one worker thread around a libcurl multi handle and hands the results to
 * the main thread. start() queues a WebTransfer under the shared mutex and wakes the worker, which
 * sets up an easy handle, drives it and publishes status, error and body by setting `finished`
 * under that mutex; poll() then moves them into the caller's WebRequest. Progress and abandonment
 * are atomics, which the worker touches without the lock. Shutdown sets `stop`, wakes the worker
 * and waits a bounded time for `exited` before joining or detaching it.
 */
#include "platform/net/web_requests.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/log.hpp"
#include "platform/net/curl_library.hpp"

namespace egg {

namespace {
// Only reached once WebRequests has found the library loaded, which it then stays.
const CurlLibrary& curl() {
  static const CurlLibrary& library = *curlLibrary();
  return library;
}
}  // namespace

// Shared by the worker's lists and the main thread's pending entry, so whichever lets go last
// frees it.
struct WebTransfer {
  std::string url;
  RequestOptions options;
  std::atomic<float> progress{0.f};
  std::atomic<bool> abandoned{false};

  // The result: written by the worker, published by setting `finished` under the shared lock.
  bool finished = false;
  int status = 0;
  std::string error;
  std::string body;

  // The worker's alone.
  CURL* easy = nullptr;
  curl_off_t length = -1;
  size_t received = 0;
  bool headersDone = false;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// The mutex guards incoming, stop, exited and the published result of a transfer; multi is set
// before the thread starts and stays unchanged.
struct WebWorkerState {
  std::mutex mutex;
  std::condition_variable exitedSignal;
  std::vector<std::shared_ptr<WebTransfer>> incoming;
  bool stop = false;
  bool exited = false;
  CURLM* multi = nullptr;

  // Caller holds the mutex: the handle is valid until the worker has marked itself exited.
  void wakeLocked() {
    if (!exited && multi) curl().multiWakeup(multi);
  }
};

namespace {

constexpr auto kShutdownWait = std::chrono::seconds(2);

// Checks before appending, so the body never grows past maxBytes: with a limit of 1000 and 900
// bytes held, a block of 101 is refused and one of 100 fits.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<WebTransfer*>(user);
  const size_t n = size * count;
  if (t.received + n > t.options.maxBytes) {
    t.tooLarge = true;
    return 0;  // anything but n aborts the transfer
  }
  t.body.append(data, n);
  t.received += n;
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<WebTransfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect, say): whatever came before does not count.
    t.headersDone = false;
    t.length = -1;
    t.received = 0;
    t.body.clear();
  } else if (line == "\r\n" || line == "\n") {
    t.headersDone = true;
    curl_off_t length = -1;
    // curl reports -1 when the answer names no length, which progressOf shows as one half.
    if (curl().easyGetinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) t.length = length;
  }
  return n;
}

// With 512 of 2048 bytes received this gives 0.25. An empty answer counts as complete, which also
// avoids dividing by zero.
float progressOf(const WebTransfer& t) {
  if (!t.headersDone) return 0.f;
  if (t.length < 0) return 0.5f;
  if (t.length == 0) return 1.f;
  return std::min(1.f, static_cast<float>(static_cast<double>(t.received) / static_cast<double>(t.length)));
}

void publish(WebWorkerState& s, WebTransfer& t, int status, std::string error) {
  std::lock_guard lock(s.mutex);
  t.status = status;
  t.error = std::move(error);
  t.finished = true;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Returns an error text when the transfer could not even be set up.
std::string startTransfer(CURLM* multi, WebTransfer& t) {
  t.easy = curl().easyInit();
  if (!t.easy) return "could not create a transfer";
  CURL* e = t.easy;
  curl().easySetopt(e, CURLOPT_PRIVATE, &t);
  curl().easySetopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl().easySetopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easySetopt(e, CURLOPT_DEFAULT_PROTOCOL, "http");
  // A redirect could lead a request from its host to any other, the machine's own services
  // included; the game's addresses answer directly, so none is followed.
  curl().easySetopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easySetopt(e, CURLOPT_USERAGENT, "Eggspire");
  curl().easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.options.connectTimeoutMs);
  curl().easySetopt(e, CURLOPT_TIMEOUT_MS, t.options.totalTimeoutMs);
  // Lets curl refuse an answer whose announced length is too great before its body arrives; onBody
  // catches those that announce none.
  curl().easySetopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxBytes));
  curl().easySetopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl().easySetopt(e, CURLOPT_WRITEDATA, &t);
  curl().easySetopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easySetopt(e, CURLOPT_HEADERDATA, &t);
  if (CURLcode rc = curl().easySetopt(e, CURLOPT_URL, t.url.c_str()); rc != CURLE_OK) return curl().easyStrerror(rc);
  if (CURLMcode rc = curl().multiAddHandle(multi, e); rc != CURLM_OK) return curl().multiStrerror(rc);
  return {};
}

// Copes with a transfer that never got its easy handle, and clears the pointer so that a second
// call does nothing. The easy handle leaves the multi handle before it is cleaned up, as libcurl
// requires.
void endTransfer(CURLM* multi, WebTransfer& t) {
  if (!t.easy) return;
  curl().multiRemoveHandle(multi, t.easy);
  curl().easyCleanup(t.easy);
  t.easy = nullptr;
}

void finishTransfer(WebWorkerState& s, WebTransfer& t, CURLcode code) {
  long status = 0;
  curl().easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  std::string error;
  char* redirect = nullptr;
  // Checked first: the abort from onBody reaches here as a plain write error, whose text would
  // hide the real reason.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    error = "answer longer than " + std::to_string(t.options.maxBytes) + " bytes";
  else if (code != CURLE_OK)
    error = trimmed(t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl().easyStrerror(code)));
  else if (status >= 400)
    error = "HTTP " + std::to_string(status);
  else if (curl().easyGetinfo(t.easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
    error = "HTTP " + std::to_string(status) + ": redirect to " + redirect + " not followed";
  endTransfer(s.multi, t);
  t.progress.store(1.f, std::memory_order_relaxed);
  publish(s, t, static_cast<int>(status), std::move(error));
}

void runWorker(std::shared_ptr<WebWorkerState> state) {
  WebWorkerState& s = *state;
  std::vector<std::shared_ptr<WebTransfer>> active;
  std::vector<std::shared_ptr<WebTransfer>> fresh;
  for (;;) {
    {
      std::lock_guard lock(s.mutex);
      if (s.stop) break;
      fresh.swap(s.incoming);
    }
    for (auto& t : fresh) {
      std::string error = startTransfer(s.multi, *t);
      if (error.empty()) {
        active.push_back(std::move(t));
      } else {
        endTransfer(s.multi, *t);
        t->progress.store(1.f, std::memory_order_relaxed);
        publish(s, *t, 0, std::move(error));
      }
    }
    // Leaves an empty vector for the next swap to put in place of `incoming`; old entries would
    // otherwise be queued again.
    fresh.clear();
    std::erase_if(active, [&](const std::shared_ptr<WebTransfer>& t) {
      if (!t->abandoned.load(std::memory_order_relaxed)) return false;
      endTransfer(s.multi, *t);
      return true;
    });

    int running = 0;
    curl().multiPerform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl().multiInfoRead(s.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      WebTransfer* done = nullptr;
      curl().easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &done);
      // Copied out first, since the message does not outlive the removal of its handle in
      // finishTransfer.
      const CURLcode code = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t.get() == done; });
      if (it == active.end()) continue;
      finishTransfer(s, **it, code);
      active.erase(it);
    }
    for (auto& t : active) t->progress.store(progressOf(*t), std::memory_order_relaxed);
    // Sleeps until a socket is ready, a curl timer is due, or the main thread has news.
    curl().multiPoll(s.multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& t : active) endTransfer(s.multi, *t);
  {
    // Marked under the mutex before the multi handle is cleaned up, so wakeLocked cannot reach a
    // freed one. `state` keeps the mutex and signal alive even when the WebRequests object is
    // gone.
    std::lock_guard lock(s.mutex);
    s.exited = true;
  }
  s.exitedSignal.notify_all();
  curl().multiCleanup(s.multi);
}

}  // namespace

// A running worker is the sign of availability: without the library or the multi handle no thread
// starts, and start() and the destructor go by joinable().
WebRequests::WebRequests() : shared_(std::make_shared<WebWorkerState>()) {
  std::string why;
  if (!curlLibrary(&why)) {
    logLine("Web requests unavailable: " + why);
    return;
  }
  shared_->multi = curl().multiInit();
  if (shared_->multi)
    worker_ = std::thread(runWorker, shared_);
  else
    logLine("Web requests unavailable: could not set up the transfer engine");
}

WebRequests::~WebRequests() {
  if (!worker_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->wakeLocked();
  // A transfer stuck in a name lookup can hold the worker; the game does not wait for it.
  const bool exited = shared_->exitedSignal.wait_for(lock, kShutdownWait, [&] { return shared_->exited; });
  lock.unlock();
  if (exited) {
    worker_.join();
  } else {
    worker_.detach();
    logLine("Web requests: a transfer was still busy at shutdown; it is left to end on its own");
  }
}

std::shared_ptr<WebRequest> WebRequests::start(std::string url, const RequestOptions& options) {
  if (!worker_.joinable()) return failedAtOnce(std::move(url), "web requests unavailable");
  auto request = std::make_shared<WebRequest>();
  request->url_ = url;
  auto transfer = std::make_shared<WebTransfer>();
  transfer->url = std::move(url);
  transfer->options = options;
  // A caller may lower the limit but not raise it: 1 MiB asked for becomes 262144 bytes.
  transfer->options.maxBytes = std::min(options.maxBytes, kMaxAnswerBytes);
  {
    std::lock_guard lock(shared_->mutex);
    shared_->incoming.push_back(transfer);
    // A wakeup sent while the worker is outside multiPoll makes its next call return at once, so
    // the new transfer does not wait out the 1000 ms.
    shared_->wakeLocked();
  }
  // Holds the request weakly, so that poll() can tell when the caller has dropped it.
  pending_.push_back({std::move(transfer), request});
  return request;
}

void WebRequests::poll() {
  if (pending_.empty()) return;
  bool abandoned = false;
  std::lock_guard lock(shared_->mutex);
  std::erase_if(pending_, [&](Pending& p) {
    auto request = p.request.lock();
    if (!request) {
      p.transfer->abandoned.store(true, std::memory_order_relaxed);
      abandoned = true;
      return true;
    }
    WebTransfer& t = *p.transfer;
    if (!t.finished) {
      request->progress_ = t.progress.load(std::memory_order_relaxed);
      return false;
    }
    // The strings can be moved out because the worker is done with a transfer once `finished` is
    // set.
    request->finish(t.status, std::move(t.error), std::move(t.body));
    return true;
  });
  if (abandoned) shared_->wakeLocked();
}

}  // namespace egg
