/*
 * Reads and writes binary fields at a moving position inside a shared byte array. A writer fills
 * from position, calls flip to turn the written part into the readable range, and clear reopens
 * the whole storage. Each read or write checks limit before touching the array, and failures go
 * through overrun, which throws.
 */
#include "framework/net/Message.h"

#include <cstring>

#include "runtime/RuntimeException.h"

namespace {

[[noreturn]] void overrun() { kv_throw<lang_RuntimeException>(); }

const lang_String__ref& emptyText() {
  static const lang_String__ref EMPTY = lang_String::literal(u"");
  return EMPTY;
}

// Counts the bytes writeUTF will produce, so both must sort units alike: unit 0 takes two bytes,
// and each half of a surrogate pair takes three.
int32_t utfLength(const lang_String* s) {
  int32_t n = 0;
  for (char16_t u : s->view()) n += (u >= 1 && u <= 0x7F) ? 1 : (u <= 0x7FF ? 2 : 3);
  return n;
}

}  // namespace

void kivo_net_Message::allocate(int32_t n) {
  data = Array<int8_t>::make(n);
  position = 0;
  limit = n > 0 ? n : 0;
}

void kivo_net_Message::wrap(ArrayRef<int8_t> array, int32_t offset, int32_t length) {
  int32_t size = array ? array->length : 0;
  // Comparing with size - length avoids the overflow that offset + length could cause for large
  // values.
  if (offset < 0 || length < 0 || offset > size - length) overrun();
  data = std::move(array);
  position = offset;
  limit = offset + length;
}

void kivo_net_Message::setPosition(int32_t p) {
  if (p < 0 || p > limit) overrun();
  position = p;
}

void kivo_net_Message::flip() noexcept {
  limit = position;
  position = 0;
}

// Only the indexes move; old bytes stay in the storage until overwritten.
void kivo_net_Message::clear() noexcept {
  position = 0;
  limit = data ? data->length : 0;
}

int32_t kivo_net_Message::readByte() {
  if (position >= limit) overrun();
  return (*data)[position++];
}

int32_t kivo_net_Message::readUnsignedByte() { return readByte() & 0xFF; }

int32_t kivo_net_Message::readShort() {
  if (position + 1 >= limit) overrun();
  // The high byte keeps its sign, so FF FE gives -256 | 254 = -2. A caller wanting 0..65535 masks
  // the result with 0xFFFF.
  int32_t v = ((*data)[position] * 256) | ((*data)[position + 1] & 0xFF);
  position += 2;
  return v;
}

int32_t kivo_net_Message::readInt() {
  if (position + 3 >= limit) overrun();
  uint32_t v = 0;
  // The cast to uint8_t stops a negative byte's sign bits from overwriting the bytes already
  // shifted in.
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>((*data)[position + i]);
  position += 4;
  return static_cast<int32_t>(v);
}

lang_String__ref kivo_net_Message::readString() {
  int32_t n = readUnsignedByte();
  if (n == 0) return emptyText();
  if (position + n > limit) overrun();
  ArrayRef<uint16_t> units = Array<uint16_t>::make(n);
  for (int32_t i = 0; i < n; ++i) (*units)[i] = static_cast<uint8_t>((*data)[position + i]);
  position += n;
  return lang_String__ref(new lang_String(units.get(), 0, n));
}

void kivo_net_Message::writeByte(int32_t v) {
  if (position >= limit) overrun();
  (*data)[position++] = static_cast<int8_t>(v);
}

void kivo_net_Message::writeShort(int32_t v) {
  if (position + 1 >= limit) overrun();
  (*data)[position] = static_cast<int8_t>(v >> 8);
  (*data)[position + 1] = static_cast<int8_t>(v);
  position += 2;
}

void kivo_net_Message::writeInt(int32_t v) {
  if (position + 3 >= limit) overrun();
  for (int i = 0; i < 4; ++i) (*data)[position + i] = static_cast<int8_t>(v >> (24 - 8 * i));
  position += 4;
}

void kivo_net_Message::writeString(const lang_String* s) {
  if (!s) {
    writeByte(0);
    return;
  }
  int32_t n = s->count;
  if (position + 1 + n > limit) overrun();
  (*data)[position++] = static_cast<int8_t>(n);
  for (char16_t u : s->view()) (*data)[position++] = static_cast<int8_t>(u);
}

void kivo_net_Message::writeUTF(const lang_String* s) {
  if (!s) {
    writeShort(0);
    return;
  }
  int32_t n = utfLength(s);
  // The whole encoded size is checked before the first write, because the loop below stores bytes
  // without checks.
  if (n > 65535 || position + 2 + n > limit) overrun();
  writeShort(n);
  for (char16_t u : s->view()) {
    // Unit 0x41 stays one byte, 0xE9 becomes C3 A9, and 0 becomes C0 80, so no zero byte appears
    // in the text.
    if (u >= 1 && u <= 0x7F) {
      (*data)[position++] = static_cast<int8_t>(u);
    } else if (u <= 0x7FF) {
      (*data)[position++] = static_cast<int8_t>(0xC0 | (u >> 6));
      (*data)[position++] = static_cast<int8_t>(0x80 | (u & 0x3F));
    } else {
      (*data)[position++] = static_cast<int8_t>(0xE0 | (u >> 12));
      (*data)[position++] = static_cast<int8_t>(0x80 | ((u >> 6) & 0x3F));
      (*data)[position++] = static_cast<int8_t>(0x80 | (u & 0x3F));
    }
  }
}

void kivo_net_Message::writeBytes(const Array<int8_t>* src, int32_t offset, int32_t length) {
  int32_t size = src ? src->length : 0;
  if (offset < 0 || length < 0 || offset + length < 0 || size - (offset + length) < 0) overrun();
  if (position + length > limit) overrun();
  // memmove permits src to be this message's own storage; a zero length skips it, so null arrays
  // are never dereferenced.
  if (length > 0) std::memmove(data->data + position, src->data + offset, static_cast<size_t>(length));
  position += length;
}
