/*
 * Sends GET requests through Emscripten's fetch. start() makes a FetchTransfer owned jointly by
 * pending_ and the browser's callbacks; the callbacks only write into it, and poll() later moves
 * the outcome into the WebRequest. A request that was sent is thus finished inside poll(), not in
 * the middle of a callback.
 */
#include "platform/net/fetch_web_service.hpp"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace egg {

// Written by the browser's callbacks, which run between frames on the main thread.
struct FetchTransfer {
  size_t maxBytes = kMaxAnswerBytes;
  // Nobody will read the answer: the fetch still runs to its end, but onSuccess() does not copy
  // the body.
  bool abandoned = false;
  bool finished = false;
  float progress = 0.f;
  int status = 0;
  std::string error;
  std::string body;
};

namespace {

// The callbacks' hold on a transfer: it outlives the service when the service goes first.
using Holder = std::shared_ptr<FetchTransfer>;

FetchTransfer& transferOf(emscripten_fetch_t* fetch) { return **static_cast<Holder*>(fetch->userData); }

void finish(emscripten_fetch_t* fetch) {
  // Drops the callbacks' share, perhaps the last one, so this must be a callback's final step:
  // neither the transfer nor `fetch` may be touched afterwards.
  delete static_cast<Holder*>(fetch->userData);
  emscripten_fetch_close(fetch);
}

void onSuccess(emscripten_fetch_t* fetch) {
  FetchTransfer& t = transferOf(fetch);
  t.status = fetch->status;
  // An answer of exactly maxBytes is still taken; a longer one leaves the body empty and sets the
  // error.
  if (fetch->numBytes > t.maxBytes)
    t.error = "answer longer than " + std::to_string(t.maxBytes) + " bytes";
  else if (!t.abandoned)
    t.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  t.finished = true;
  finish(fetch);
}

void onError(emscripten_fetch_t* fetch) {
  FetchTransfer& t = transferOf(fetch);
  t.status = fetch->status;
  // A 404 gives "HTTP 404"; status 0 means that no HTTP answer came at all.
  if (fetch->status >= 400)
    t.error = "HTTP " + std::to_string(fetch->status);
  else if (fetch->status == 0)
    t.error = "no answer (host unreachable, timed out or refused by the browser)";
  else
    t.error = "HTTP " + std::to_string(fetch->status) + ": answer not taken";
  t.finished = true;
  finish(fetch);
}

void onProgress(emscripten_fetch_t* fetch) {
  FetchTransfer& t = transferOf(fetch);
  // The total is 0 when the length is not known; a fixed half then stands in and the division by
  // zero is avoided. With 300 of 1200 bytes read, progress is 0.25.
  if (fetch->totalBytes > 0)
    t.progress = std::min(1.f, static_cast<float>(fetch->dataOffset + fetch->numBytes) /
                                   static_cast<float>(fetch->totalBytes));
  else
    t.progress = 0.5f;
}

bool pageIsSecure() {
  return EM_ASM_INT({ return location.protocol == 'https:' ? 1 : 0; }) != 0;
}

}  // namespace

FetchWebService::~FetchWebService() {
  for (Pending& p : pending_) p.transfer->abandoned = true;
}

std::shared_ptr<WebRequest> FetchWebService::start(std::string url, const RequestOptions& options) {
  // A bare host name is asked in the page's own scheme, and an https page may not fetch over
  // plain http at all: such an address is asked over https.
  if (url.find("://") == std::string::npos && !url.starts_with("/")) url = "//" + url;
  // Cutting the five characters of "http:" leaves a "//host" form, which the browser completes
  // with the page's own scheme and which passes the "/" test below.
  if (url.starts_with("http://") && pageIsSecure()) url = url.substr(5);
  if (!url.starts_with("/") && !url.starts_with("http://") && !url.starts_with("https://"))
    return failedAtOnce(std::move(url), "only http and https addresses are fetched");
  auto request = std::make_shared<WebRequest>();
  request->url_ = url;
  auto transfer = std::make_shared<FetchTransfer>();
  // A caller can lower the limit but not raise it above kMaxAnswerBytes.
  transfer->maxBytes = std::min(options.maxBytes, kMaxAnswerBytes);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // A negative timeout becomes 0 first, since the cast to unsigned would turn it into a huge one.
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, options.totalTimeoutMs));
  attr.onsuccess = onSuccess;
  attr.onerror = onError;
  attr.onprogress = onProgress;
  // userData is a raw pointer, so the shared_ptr itself goes on the heap; finish() deletes it. The
  // copy is taken before `transfer` is moved into pending_ below.
  attr.userData = new Holder(transfer);
  emscripten_fetch(&attr, url.c_str());
  pending_.push_back({std::move(transfer), request});
  return request;
}

void FetchWebService::poll() {
  std::erase_if(pending_, [](Pending& p) {
    // pending_ holds requests weakly, so a caller drops interest simply by letting go of its
    // request.
    auto request = p.request.lock();
    if (!request) {
      p.transfer->abandoned = true;
      return true;
    }
    FetchTransfer& t = *p.transfer;
    if (!t.finished) {
      request->progress_ = t.progress;
      return false;
    }
    request->finish(t.status, std::move(t.error), std::move(t.body));
    return true;
  });
}

}  // namespace egg
