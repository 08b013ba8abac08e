// Arbitrary datagram bytes through the message codec and the address wire form: every read must
// stay inside the bytes or throw the model's exception, a failed read leaving the position where
// it was.
// The settings parser gets the same bytes as text: what it reads must serialise and read back
// unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/net/Message.h"
#include "framework/net/UDPAddress.h"
#include "native/Settings.h"
#include "runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1 << 16) return 0;
  ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(size));
  if (size > 0) std::memcpy(data->data, bytes, size);
  kivo_net_Message__ref m = new kivo_net_Message();
  m->wrap(data, 0, data->length);
  kivo_net_UDPAddress__ref a = new kivo_net_UDPAddress();
  for (int step = 0; step < 256 && m->remaining() > 0; ++step) {
    const int op = m->readUnsignedByte() % 6;
    const int32_t before = m->position;
    try {
      switch (op) {
        case 0: m->readByte(); break;
        case 1: m->readShort(); break;
        case 2: m->readInt(); break;
        case 3: m->readString(); break;
        case 4: a->read(m.get()); break;
        default: m->writeInt(before); break;
      }
    } catch (lang_RuntimeException* e) {
      lang_RuntimeException__ref guard(e);
      // A failed read or write moves nothing; a text whose bytes fail keeps its count read, and
      // an address keeps the fields it had read.
      const bool counted = op == 3 && m->position == before + 1;
      if (m->position != before && !counted && op != 4) std::abort();
    }
    if (m->position < 0 || m->position > m->limit) std::abort();
  }

  kv_settings s = kv_settings::parse(std::string(reinterpret_cast<const char*>(bytes), size));
  if (kv_settings::parse(s.serialise()).serialise() != s.serialise()) std::abort();
  return 0;
}
