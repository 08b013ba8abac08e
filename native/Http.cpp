#include "native/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "native/TextConversion.h"
#include "native/platform/host.h"

namespace {

bool curl_ready = false;

// The reply body as it arrives: a malloc block that the body array adopts at the end.
struct Collected {
  char* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  size_t limit = 0;
  bool overflow = false;
  bool outOfMemory = false;

  ~Collected() { std::free(data); }
  char* release() { return std::exchange(data, nullptr); }
};

size_t append(char* bytes, size_t size, size_t count, void* userdata) {
  auto* block = static_cast<Collected*>(userdata);
  const size_t n = size * count;
  if (n == 0) return 0;
  if (n > block->limit - block->length) {
    block->overflow = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  if (block->length + n > block->capacity) {
    size_t grown = std::max(block->length + n, std::min(block->limit, block->capacity * 2 + 256));
    char* bigger = static_cast<char*>(std::realloc(block->data, grown));
    if (!bigger) {
      block->outOfMemory = true;
      return 0;
    }
    block->data = bigger;
    block->capacity = grown;
  }
  std::memcpy(block->data + block->length, bytes, n);
  block->length += n;
  return n;
}

// A user agent is one header line: control characters go, other non-ASCII units become '?'.
std::string header_text(const lang_String* text) {
  std::string out;
  const uint16_t* u = text->units();
  for (int32_t i = 0; i < text->count; ++i) {
    if (u[i] < 0x20 || u[i] == 0x7F) continue;
    out += u[i] < 0x7F ? static_cast<char>(u[i]) : '?';
  }
  return out;
}

struct UrlHandle {
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
  std::string part(CURLUPart what) const {
    char* v = nullptr;
    if (!h || curl_url_get(h, what, &v, 0) != CURLUE_OK || !v) return {};
    std::string s(v);
    curl_free(v);
    return s;
  }
};

// Under the guard only a literal address will do: a name, even "localhost", would be resolved.
bool loopback_address(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr any;
  const bool literal = inet_pton(AF_INET, host.c_str(), &any) == 1 || inet_pton(AF_INET6, host.c_str(), &any) == 1;
  return literal && kvplat_host_is_loopback(host);
}

bool parse_url(const std::string& text, UrlHandle& url, std::string& why) {
  if (!url.h) {
    why = "out of memory";
    return false;
  }
  if (curl_url_set(url.h, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    why = "not a URL";
    return false;
  }
  std::string scheme = url.part(CURLUPART_SCHEME);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") {
    why = "only http and https";
    return false;
  }
  if (url.part(CURLUPART_HOST).empty()) {
    why = "no host";
    return false;
  }
  if (!url.part(CURLUPART_USER).empty() || !url.part(CURLUPART_PASSWORD).empty()) {
    why = "credentials in the URL";
    return false;
  }
  if (kvplat_net_guard() && !loopback_address(url.part(CURLUPART_HOST))) {
    why = "not a loopback address (KV_NET_GUARD)";
    return false;
  }
  return true;
}

// The request's URL, narrowed only when every unit is printable ASCII, then parsed and checked.
bool check_url(const lang_String* text, std::string& out, UrlHandle& url, std::string& why) {
  // Narrowing a wider unit could turn it into '@', '/' or '#' and change the host.
  if (!native_string_to_plain_text(text, out) || out.find(' ') != std::string::npos) {
    why = text ? "characters a URL cannot hold" : "no URL";
    return false;
  }
  return parse_url(out, url, why);
}

bool proxy_allowed(const std::string& proxy, std::string& why) {
  if (proxy.empty() || !kvplat_net_guard()) return true;
  UrlHandle url;
  // A proxy may be given without a scheme; curl takes it as http.
  const std::string text = proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
  if (parse_url(text, url, why)) return true;
  why = "proxy: " + why;
  return false;
}

long timeout_seconds() {
  const int v = kvplat_setting_int("KV_HTTP_TIMEOUT", static_cast<int>(NATIVE_HTTP_DEFAULT_TIMEOUT_S));
  return v > 0 ? v : NATIVE_HTTP_DEFAULT_TIMEOUT_S;
}

}  // namespace

bool native_http_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return curl_ready;
}

bool native_http_check_url(const lang_String* url, std::string& out, std::string& why) {
  UrlHandle parsed;
  return check_url(url, out, parsed, why);
}

void native_http_perform(const native_http_request& request, native_http_reply& reply) {
  reply.status = 0;
  reply.contentType = nullptr;
  reply.body = nullptr;
  reply.error.clear();

  std::string urlText;
  UrlHandle url;
  if (!check_url(request.url, urlText, url, reply.error)) return;
  const std::string proxy = kvplat_setting("KV_HTTP_PROXY");
  if (!proxy_allowed(proxy, reply.error)) return;
  if (!curl_ready) {
    reply.error = "libcurl is not set up";
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.error = "no transfer handle";
    return;
  }

  const std::string agent = request.userAgent ? header_text(request.userAgent) : NATIVE_HTTP_DEFAULT_USER_AGENT;
  const std::string caBundle = kvplat_setting("KV_HTTP_CA_BUNDLE");
  const long timeout = timeout_seconds();
  Collected block;
  block.limit = static_cast<size_t>(request.maxBytes > 0 ? request.maxBytes : NATIVE_HTTP_MAX_BYTES);
  char errors[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts on a worker thread
  curl_easy_setopt(curl, CURLOPT_CURLU, url.h);   // exactly the URL that was checked
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caBundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
  // An empty proxy turns proxies off, the environment's included.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, NATIVE_HTTP_CONNECT_TIMEOUT_S);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::min(timeout, 30L));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(block.limit));
  if (request.post) {
    const bool hasBytes = request.body && request.body->length > 0;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size is always explicit and the data never null: otherwise libcurl reads the body
    // through its read callback, which defaults to stdin.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(hasBytes ? request.body->length : 0));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hasBytes ? reinterpret_cast<const char*>(request.body->data) : "");
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &block);

  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    if (block.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
      reply.error = "reply larger than " + std::to_string(block.limit) + " bytes";
    } else if (block.outOfMemory) {
      reply.error = "out of memory";
    } else {
      reply.error = errors[0] ? errors : curl_easy_strerror(rc);
    }
    curl_easy_cleanup(curl);
    return;
  }
  long code = 0;
  if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code != 0) {
    reply.status = static_cast<int32_t>(code);
  }
  char* type = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    reply.contentType = native_cstring_to_string(type);
  }
  const auto length = static_cast<int32_t>(block.length);
  reply.body = length > 0 ? Array<int8_t>::adopt(reinterpret_cast<int8_t*>(block.release()), length)
                          : Array<int8_t>::make(0);
  curl_easy_cleanup(curl);
}
