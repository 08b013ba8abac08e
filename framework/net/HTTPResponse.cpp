/*
 * Clears a response for its next filling and decodes its body on demand, anew on each call since
 * no text is cached.
 */
#include "framework/net/HTTPResponse.h"

#include "framework/util/StringUtils.h"

const lang_String__ref kivo_net_HTTPResponse::EMPTY_TEXT = lang_String::literal(u"");

void kivo_net_HTTPResponse::reset() {
  status = 0;
  contentType = nullptr;
  data = nullptr;
  error = nullptr;
}

lang_String__ref kivo_net_HTTPResponse::getResponseText() const {
  if (!data) return EMPTY_TEXT;
  return kivo_util_StringUtils::decodeUTF8(data.get(), 0, data->length);
}
