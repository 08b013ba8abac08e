#pragma once
// Standard UTF-8 to UTF-16 (supplementary characters become surrogate pairs).

#include <cstddef>
#include <string>
#include <string_view>

// With errorAt null, a malformed, overlong, surrogate, out-of-range or cut sequence becomes
// U+FFFD and decoding goes on. Otherwise decoding stops at the first such sequence, *errorAt
// holds its byte offset and the result is false.
bool kv_decode_utf8(std::string_view text, std::u16string& out, size_t* errorAt = nullptr);
// The same into out, which has room for n units (never more than the bytes are needed);
// *written is the number of units stored.
bool kv_decode_utf8_to(const char* s, size_t n, char16_t* out, size_t* written, size_t* errorAt = nullptr);
