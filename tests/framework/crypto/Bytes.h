/*
 * Converts between byte arrays, raw strings and lower-case hex, so that the tests can compare
 * binary results as readable text.
 */
#pragma once
// Byte-array helpers shared by the crypto tests.

#include <string>
#include <string_view>

#include "runtime/Array.h"

inline ArrayRef<int8_t> bytesOf(std::string_view s) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(s.size()));
  for (size_t i = 0; i < s.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(s[i]);
  return a;
}

inline ArrayRef<int8_t> fromHex(std::string_view hex) {
  std::string raw;
  // Two digits make one byte, and an odd digit at the end is dropped: "abc" gives just 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) raw.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytesOf(raw);
}

inline std::string toHex(const Array<int8_t>* a, int32_t offset = 0, int32_t length = -1) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // A negative length means up to the end of the array: 37 bytes from offset 5 give 32.
  if (length < 0) length = a->length - offset;
  for (int32_t i = offset; i < offset + length; ++i) {
    uint8_t b = static_cast<uint8_t>(a->data[i]);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

inline std::string toRaw(const Array<int8_t>* a) { return std::string(reinterpret_cast<const char*>(a->data), static_cast<size_t>(a->length)); }
