// Feeds arbitrary bytes to the data reader: every read must either succeed inside the bytes or
// throw the model's exception. The first byte of each step picks the read.

#include <cstdint>
#include <cstring>

#include "framework/core/Datum.h"
#include "framework/core/Resource.h"
#include "runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 16) return 0;
  ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(size));
  if (size > 0) std::memcpy(data->data, bytes, size);
  kivo_Resource__ref r = new kivo_Resource();
  r->init(data.get(), 0, data->length);
  ArrayRef<int8_t> scratch = Array<int8_t>::make(64);
  ArrayRef<int16_t> shorts = Array<int16_t>::make(32);
  try {
    while (r->remaining() > 0) {
      switch (r->readUnsignedByte() % 12) {
        case 0: r->readByte(); break;
        case 1: r->readShort(); break;
        case 2: r->readUnsignedShort(); break;
        case 3: r->readInt(); break;
        case 4: r->readUTF(); break;
        case 5: r->readByteArray(); break;
        case 6: r->readShortArray(); break;
        case 7: r->readIntArray(); break;
        case 8: r->readStringArray(); break;
        case 9: r->readFully(scratch.get(), r->readUnsignedByte() % 64, r->readUnsignedByte() % 65); break;
        case 10: r->readShorts(shorts.get(), r->readUnsignedByte() % 32, r->readUnsignedByte() % 33); break;
        default: r->skipBytes(r->readByte()); break;
      }
      if (r->position > r->limit) __builtin_trap();
    }
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
  return 0;
}
