// Feeds arbitrary bytes (an edited save, say) to the byte buffer, driven by the bytes themselves:
// every read must succeed inside the limit or throw with the position unchanged. The same bytes
// go through the Base64 and UTF-8 decoders, which must accept or refuse them cleanly.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/util/Base64.h"
#include "framework/util/ByteArrayBuffer.h"
#include "framework/util/StringUtils.h"
#include "runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 16) return 0;
  ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(size));
  if (size > 0) std::memcpy(data->data, bytes, size);
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer();
  buf->setData(data.get(), 0, data->length);
  ArrayRef<int16_t> shorts = Array<int16_t>::make(16);
  ArrayRef<int32_t> ints = Array<int32_t>::make(16);
  while (buf->getPosition() < buf->getLimit()) {
    int32_t op = buf->readByte() & 7;
    int32_t before = buf->getPosition();
    try {
      switch (op) {
        case 0: buf->readShort(); break;
        case 1: buf->readChar(); break;
        case 2: buf->readInt(); break;
        case 3: buf->readLong(); break;
        case 4: buf->readString(); break;
        case 5: buf->readShorts(shorts.get(), 0, buf->readShort()); break;
        case 6: buf->readInts(ints.get(), 0, buf->readShort()); break;
        default: buf->skip(buf->readShort()); break;
      }
    } catch (lang_RuntimeException* e) {
      lang_RuntimeException__ref guard(e);
      // The failed read moved nothing but the count it read first, if any.
      int32_t p = buf->getPosition();
      if (p != before && p != before + 2) std::abort();
      break;
    }
    if (buf->getPosition() > buf->getLimit()) std::abort();
  }
  kivo_util_StringUtils::decodeUTF8(data.get(), 0, data->length);
  try {
    ArrayRef<int8_t> decoded = kivo_util_Base64::decode(lang_String::fromLatin1(std::string_view(reinterpret_cast<const char*>(bytes), size)).get());
    // Decoding what we wrote gives the same bytes back.
    lang_String__ref again = kivo_util_Base64::encodeString(decoded.get(), 0, decoded->length);
    ArrayRef<int8_t> twice = kivo_util_Base64::decode(again.get());
    if (twice->length != decoded->length ||
        (decoded->length > 0 && std::memcmp(twice->data, decoded->data, static_cast<size_t>(decoded->length)) != 0)) {
      std::abort();
    }
  } catch (lang_IllegalArgumentException* e) {
    lang_IllegalArgumentException__ref guard(e);
  }
  return 0;
}
