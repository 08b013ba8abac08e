/*
 * Converts an address and port between three forms: the two integer fields, dotted text, and the
 * bytes of a message. write and read mirror each other field by field, so a change to one needs
 * the same change in the other.
 */
#include "framework/net/UDPAddress.h"

#include <cstdio>

#include "framework/util/StringTokenizer.h"
#include "runtime/Integer.h"
#include "runtime/NumberFormatException.h"

namespace {
const lang_String__ref ADDRESS_DELIMITER = lang_String::literal(u".");
}

lang_String__ref kivo_net_UDPAddress::format(const kivo_net_UDPAddress* a) {
  // The longest text takes 27 characters (15 for the address, a colon, 11 for a port of any int
  // value) plus the terminator, so 32 holds it.
  char buf[32];
  // Bytes by shift and mask: the address may be negative.
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d:%d", (a->address >> 24) & 0xFF, (a->address >> 16) & 0xFF,
                (a->address >> 8) & 0xFF, a->address & 0xFF, a->port);
  return lang_String::fromLatin1(buf);
}

int32_t kivo_net_UDPAddress::parse(lang_String* text) {
  uint32_t result = 0;
  kivo_util_StringTokenizer__ref tokens(
      new kivo_util_StringTokenizer(text, ADDRESS_DELIMITER.get()));
  for (int32_t index = 0; tokens->hasMoreTokens(); ++index) {
    int32_t v = lang_Integer::parseInt(tokens->nextToken().get());
    if (index < 4) {
      // A number above 255 would spill into the neighbouring byte.
      if (v < 0 || v > 255) kv_throw<lang_NumberFormatException>(std::string_view("address byte out of range"));
      result |= static_cast<uint32_t>(v) << (24 - 8 * index);
    }
  }
  return static_cast<int32_t>(result);
}

void kivo_net_UDPAddress::write(kivo_net_Message* m) const {
  m->writeShort(4);
  m->writeInt(address);
  m->writeShort(port);
}

void kivo_net_UDPAddress::read(kivo_net_Message* m) {
  m->readShort();
  int32_t a = m->readInt();
  // The mask keeps a port above 32767 positive: 50000 does not become -15536.
  int32_t p = m->readShort() & 0xFFFF;
  set(a, p);
}

bool kivo_net_UDPAddress::equals(lang_Object* other) {
  auto* o = dynamic_cast<kivo_net_UDPAddress*>(other);
  return o && o->address == address && o->port == port;
}
