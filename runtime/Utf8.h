#pragma once
// Standard UTF-8 to UTF-16 (supplementary characters become surrogate pairs).

#include <cstddef>
#include <string>
#include <string_view>

// With errorAt null, a malformed, overlong, surrogate, out-of-range or cut sequence becomes
// U+FFFD and decoding goes on. Otherwise decoding stops at the first such sequence, *errorAt
// holds its byte offset and the result is false.
bool kv_decode_utf8(std::string_view text, std::u16string& out, size_t* errorAt = nullptr);
