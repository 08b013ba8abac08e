/*
 * Builds GET and POST requests from one flat array of keys and values. Both factories end in the
 * same pair writer: createGet appends its output to the URL after a "?", createPost turns it into
 * UTF-8 bytes for the body. Without pairs no buffer is made: the URL passes through as given, and
 * the body is the shared empty array.
 */
#include "framework/net/HTTPRequest.h"

#include <cassert>

#include "framework/net/HTTPResponse.h"
#include "framework/net/URLUtils.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/util/StringUtils.h"

const ArrayRef<int8_t> kivo_net_HTTPRequest::EMPTY_BODY = Array<int8_t>::make(0);

namespace {

// An empty array means no pairs, whatever count says; past this check, a count too large for the
// array throws in at().
bool hasPairs(const Array<lang_String__ref>* parameters, int32_t count) {
  return count > 0 && parameters && parameters->length > 0;
}

// Appends "k1=v1&k2&..." for count pairs.
void appendPairs(kivo_TextBuffer* b, const Array<lang_String__ref>* parameters, int32_t count) {
  // at() checks the range: a count beyond the array is the caller's bug, not a read past it.
  auto* list = const_cast<Array<lang_String__ref>*>(parameters);
  for (int32_t i = 0; i < count; ++i) {
    // Pair i sits at 2 * i and 2 * i + 1, so {"a", "1", "b", null} with count 2 gives a=1&b.
    lang_String* key = list->at(2 * i).get();
    lang_String* value = list->at(2 * i + 1).get();
#ifndef NDEBUG
    // Checked in debug builds only; the key is appended unencoded in either build.
    for (int32_t k = 0; key && k < key->count; ++k) {
      assert(kivo_net_URLUtils::isUnreserved(key->units()[k]) && "parameter keys are sent unencoded");
    }
#endif
    if (i > 0) b->appendChar('&');
    b->appendString(key);
    // A null value drops the "=" as well; an empty one keeps it.
    if (value) {
      b->appendChar('=');
      kivo_net_URLUtils::encode(b, value);
    }
  }
}

}  // namespace

kivo_net_HTTPRequest__ref kivo_net_HTTPRequest::create(bool post, lang_String* url,
                                                       const Array<lang_String__ref>* parameters, int32_t count) {
  return post ? createPost(url, parameters, count) : createGet(url, parameters, count);
}

kivo_net_HTTPRequest__ref kivo_net_HTTPRequest::createGet(lang_String* url, const Array<lang_String__ref>* parameters,
                                                          int32_t count) {
  kivo_net_HTTPRequest__ref r = new kivo_net_HTTPRequest();
  r->url = appendQuery(url, parameters, count);
  r->method = METHOD_GET;
  return r;
}

kivo_net_HTTPRequest__ref kivo_net_HTTPRequest::createPost(lang_String* url, const Array<lang_String__ref>* parameters,
                                                           int32_t count) {
  kivo_net_HTTPRequest__ref r = new kivo_net_HTTPRequest();
  r->body = encodeParameters(parameters, count);
  r->url = url;
  r->method = METHOD_POST;
  return r;
}

ArrayRef<int8_t> kivo_net_HTTPRequest::encodeParameters(const Array<lang_String__ref>* parameters, int32_t count) {
  if (!hasPairs(parameters, count)) return EMPTY_BODY;
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  appendPairs(b.get(), parameters, count);
  return b->toUTF8();
}

lang_String__ref kivo_net_HTTPRequest::appendQuery(lang_String* url, const Array<lang_String__ref>* parameters,
                                                   int32_t count) {
  if (!hasPairs(parameters, count)) return url;
  kivo_TextBuffer__ref b = new kivo_TextBuffer(url);
  b->appendChar('?');
  appendPairs(b.get(), parameters, count);
  return b->toString();
}

lang_String__ref kivo_net_HTTPRequest::getBodyText() const {
  // A GET from createGet has no body and ends here; a POST without parameters holds a zero-length
  // array, which is decoded instead.
  if (!body) return kivo_net_HTTPResponse::EMPTY_TEXT;
  return kivo_util_StringUtils::decodeUTF8(body.get(), 0, body->length);
}
