#pragma once
// What came back from one transfer. The caller makes it empty; the transfer resets and fills it on
// the worker; the listener reads it once the completion event arrives.

#include "framework/core/Base.h"
#include "runtime/Runtime.h"

KV_REF(kivo_net_HTTPResponse);

class kivo_net_HTTPResponse : public kivo_Base {
  KV_CLASS(kivo_net_HTTPResponse, kivo_Base)

 public:
  // The text of a response without data, and of a request without body.
  static const lang_String__ref EMPTY_TEXT;

  kivo_net_HTTPResponse() = default;

  // The HTTP status; 0 when no transfer completed.
  int32_t getStatus() const noexcept { return status; }
  void setStatus(int32_t s) noexcept { status = s; }
  // The Content-Type the server sent, or null.
  lang_String__ref getContentType() const { return contentType; }
  void setContentType(lang_String* type) { contentType = type; }
  // The body: null when the transfer failed, possibly empty when it completed. Callers treat the
  // two alike.
  ArrayRef<int8_t> getData() const { return data; }
  void setData(Array<int8_t>* bytes) { data = bytes; }
  // Why the transfer failed (for messages and logs); null when it completed.
  lang_String__ref getError() const { return error; }
  void setError(lang_String* why) { error = why; }
  // Status 0, every field null.
  void reset();

  // The data decoded as UTF-8 (malformed sequences become U+FFFD); EMPTY_TEXT without data.
  lang_String__ref getResponseText() const;

  int32_t status = 0;
  lang_String__ref contentType;
  ArrayRef<int8_t> data;
  lang_String__ref error;
};
