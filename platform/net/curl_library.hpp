#pragma once
#include <curl/curl.h>

#include <string>

namespace egg {

// libcurl's functions as the game calls them, from the library loaded at run time instead of
// by the program loader. Debian's libcurl brings GnuTLS in through its RTMP and LDAP parts, and
// GnuTLS starts itself as it loads (its settings, its PKCS #11 layer: about 0.8 MB resident) for
// nothing: the game's requests go through libcurl's OpenSSL. Loaded from main, before any other
// thread, GnuTLS can be told not to.
struct CurlLibrary {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_wakeup) multiWakeup;
  decltype(&curl_multi_strerror) multiStrerror;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_global_cleanup) globalCleanup;
};

// The library, loaded and started (curl_global_init) on first use; null, with the reason in
// `error`, when it cannot be (the game then runs without the network).
const CurlLibrary* curlLibrary(std::string* error = nullptr);

// Loads it now with GnuTLS's own start skipped: for main, while it is the only thread, since
// that takes a variable in the environment, set and taken away again around the load (a value
// the user gave is left as it is). False with the reason when the library cannot be loaded.
bool loadCurlBeforeThreads(std::string* error = nullptr);

// Whether loadCurlBeforeThreads kept GnuTLS from starting in this process.
bool gnutlsStartSkipped();

}  // namespace egg
