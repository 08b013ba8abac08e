#pragma once
// What one transfer fetches or posts. Built from a URL and parameter pairs: a GET carries them as
// the URL's query, a POST as a form-encoded body. Keys and values alternate in the array
// (key 0, value 0, key 1, ...); a null value gives the bare key. Keys are sent as they are, so
// they are the program's own literals; values are form-encoded.

#include "framework/core/Base.h"
#include "runtime/Runtime.h"

KV_REF(kivo_net_HTTPRequest);

class kivo_net_HTTPRequest : public kivo_Base {
  KV_CLASS(kivo_net_HTTPRequest, kivo_Base)

 public:
  static constexpr int32_t METHOD_GET = 0;
  static constexpr int32_t METHOD_POST = 2;
  // The body of every POST without parameters: one shared zero-length array.
  static const ArrayRef<int8_t> EMPTY_BODY;

  // A POST when post is true, else a GET. count pairs are read; it must not exceed half the
  // array's length (more throws lang_IndexOutOfBoundsException); a negative count reads none.
  static kivo_net_HTTPRequest__ref create(bool post, lang_String* url, const Array<lang_String__ref>* parameters,
                                          int32_t count);
  // A GET of url with the pairs as its query; url must not carry a query already.
  static kivo_net_HTTPRequest__ref createGet(lang_String* url, const Array<lang_String__ref>* parameters,
                                             int32_t count);
  // A POST to url with the pairs as its body.
  static kivo_net_HTTPRequest__ref createPost(lang_String* url, const Array<lang_String__ref>* parameters,
                                              int32_t count);

  // "k1=v1&k2&k3=v3" as UTF-8; EMPTY_BODY itself without pairs.
  static ArrayRef<int8_t> encodeParameters(const Array<lang_String__ref>* parameters, int32_t count);
  // url + "?" + the pairs; url itself without pairs.
  static lang_String__ref appendQuery(lang_String* url, const Array<lang_String__ref>* parameters, int32_t count);

  lang_String__ref getUrl() const { return url; }
  void setUrl(lang_String* u) { url = u; }
  int32_t getMethod() const noexcept { return method; }
  // Null unless set: the transfer then sends its default.
  lang_String__ref getUserAgent() const { return userAgent; }
  void setUserAgent(lang_String* agent) { userAgent = agent; }
  ArrayRef<int8_t> getBody() const { return body; }
  void setBody(Array<int8_t>* bytes) { body = bytes; }
  // The body decoded as UTF-8; the shared empty text without a body.
  lang_String__ref getBodyText() const;
  // The longest reply kept, in bytes; 0 is the transfer's default cap.
  int32_t getMaxResponseBytes() const noexcept { return maxResponseBytes; }
  void setMaxResponseBytes(int32_t n) noexcept { maxResponseBytes = n; }

  lang_String__ref url;
  int32_t method = METHOD_GET;
  lang_String__ref userAgent;
  ArrayRef<int8_t> body;
  int32_t maxResponseBytes = 0;
};
