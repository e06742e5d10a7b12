#pragma once
// The web requests of the platform being built for: libcurl on a desktop, the browser's fetch
// in the browser build.
#ifdef __EMSCRIPTEN__
#include "platform/net/fetch_web_service.hpp"
namespace egg {
using PlatformWebService = FetchWebService;
}
#else
#include "platform/net/web_requests.hpp"
namespace egg {
using PlatformWebService = WebRequests;
}
#endif
