#pragma once
// Splits a text into tokens separated by runs of any of the delimiter units.

#include "runtime/String.h"

KV_REF(kivo_util_StringTokenizer);

class kivo_util_StringTokenizer : public lang_Object {
  KV_CLASS(kivo_util_StringTokenizer, lang_Object)

 public:
  // A null text has no tokens; null delimiters split nowhere (the whole text is one token).
  kivo_util_StringTokenizer(lang_String* text, lang_String* delimiters);

  // Skips delimiters; true when a token follows.
  bool hasMoreTokens() noexcept;
  // The next token, or null at the end.
  lang_String__ref nextToken();

 private:
  bool isDelimiter(uint16_t c) const noexcept;

  lang_String__ref text;
  lang_String__ref delimiters;
  int32_t position = 0;
};
