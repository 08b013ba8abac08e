#pragma once
// The HTTP transfer: one synchronous libcurl easy transfer on the calling (worker) thread. TLS
// peer and host verification are always on. Only http and https, no redirects followed, no
// credentials, no extra headers. Settings (environment):
//   KV_HTTP_CA_BUNDLE=file   the CA certificates to trust instead of the system's (tests)
//   KV_HTTP_PROXY=url        the proxy; none when unset (the *_proxy variables are not read)
//   KV_HTTP_TIMEOUT=s        limit of a whole transfer, default 60; a transfer that moves less
//                            than a byte a second for min(s, 30) seconds fails as well
// Under the loopback guard (KV_NET_GUARD=1) a URL or proxy whose host is not a literal loopback
// address (127.0.0.0/8, ::1) fails before anything is resolved or sent; names, localhost too, fail.

#include <cstdint>
#include <string>

#include "runtime/Array.h"
#include "runtime/String.h"

// The largest reply body kept by default; a longer one fails the transfer.
constexpr int32_t NATIVE_HTTP_MAX_BYTES = 8 << 20;
// Sent when the request names no user agent.
constexpr const char* NATIVE_HTTP_DEFAULT_USER_AGENT = "webOS/1.0";
constexpr long NATIVE_HTTP_CONNECT_TIMEOUT_S = 10;
constexpr long NATIVE_HTTP_DEFAULT_TIMEOUT_S = 60;

// What the transfer reads. The body must stay alive during the transfer (it is not copied).
struct native_http_request {
  const lang_String* url = nullptr;
  bool post = false;                      // a POST of body (empty when null), else a GET
  const lang_String* userAgent = nullptr;  // null: the default
  const Array<int8_t>* body = nullptr;
  int32_t maxBytes = 0;  // cap on the reply body; 0 or less: NATIVE_HTTP_MAX_BYTES
};

// What the transfer fills. On failure the status stays 0 and both handles null.
struct native_http_reply {
  int32_t status = 0;
  lang_String__ref contentType;  // as sent, each byte one unit; null when none was sent
  ArrayRef<int8_t> body;         // length 0 for a completed transfer without body bytes
  std::string error;             // why the transfer failed; empty when it completed
};

// libcurl's global set-up, once; call on the main thread before the first transfer starts.
// False when the library could not be set up (every transfer then fails).
bool native_http_init();

// Resets the reply, then performs the transfer.
void native_http_perform(const native_http_request& request, native_http_reply& reply);

// The URL as the transfer sends it: printable ASCII, http or https, a host, no user name or
// password, and under the loopback guard a literal loopback address. False, with the reason, otherwise.
bool native_http_check_url(const lang_String* url, std::string& out, std::string& why);
