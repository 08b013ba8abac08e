/*
 * Keeps one position that both public methods advance: hasMoreTokens stops at the next token's
 * first unit, and nextToken moves on to the delimiter after it.
 */
#include "framework/util/StringTokenizer.h"

kivo_util_StringTokenizer::kivo_util_StringTokenizer(lang_String* t, lang_String* d) : text(t), delimiters(d) {}

bool kivo_util_StringTokenizer::isDelimiter(uint16_t c) const noexcept {
  return delimiters && delimiters->indexOf(c) >= 0;
}

bool kivo_util_StringTokenizer::hasMoreTokens() noexcept {
  int32_t n = text ? text->length() : 0;
  while (position < n && isDelimiter(text->units()[position])) ++position;
  return position < n;
}

lang_String__ref kivo_util_StringTokenizer::nextToken() {
  // A null text also returns here, so text can be used below.
  if (!hasMoreTokens()) return nullptr;
  int32_t start = position;
  int32_t n = text->length();
  while (position < n && !isDelimiter(text->units()[position])) ++position;
  return text->substring(start, position);
}
