#include "game/app/Storage.h"

#include <cstdio>

#include "native/Saves.h"

namespace {

constexpr int32_t MAGIC = 0xFACE;

int32_t unsignedShortAt(const Array<int8_t>* a, int32_t i) {
  return ((*a)[i] & 0xFF) << 8 | ((*a)[i + 1] & 0xFF);
}

int32_t intAt(const Array<int8_t>* a, int32_t i) {
  return static_cast<int32_t>(static_cast<uint32_t>(unsignedShortAt(a, i)) << 16 | static_cast<uint32_t>(unsignedShortAt(a, i + 2)));
}

}  // namespace

velmarch_Storage::velmarch_Storage(int32_t capacity)
    : crc(new kivo_util_CRC32()), data(Array<int8_t>::make(capacity)), buffer(new kivo_util_ByteArrayBuffer()) {}

kivo_util_ByteArrayBuffer* velmarch_Storage::begin() {
  buffer->setData(data.get(), 0, data->length);
  buffer->skip(HEADER);
  buffer->writeByte(FORMAT_VERSION);
  return buffer.get();
}

bool velmarch_Storage::commit(int32_t slot) {
  const int32_t n = buffer->getPosition();
  ArrayRef<int8_t> bytes = buffer->getArray();
  const int32_t sum = crc->update(bytes.get(), HEADER, n - HEADER);
  buffer->setData(bytes.get(), 0, bytes->length);
  buffer->writeShort(MAGIC);
  buffer->writeShort(n);
  buffer->writeInt(sum);
  if (native_save_write(slot, bytes.get(), 0, n)) return true;
  std::fprintf(stderr, "save slot %d could not be written; the previous save is kept\n", slot);
  return false;
}

bool velmarch_Storage::isLegacy(const Array<int8_t>* bytes) {
  return bytes && bytes->length >= 2 && (*bytes)[0] == 1;
}

kivo_util_ByteArrayBuffer* velmarch_Storage::read(int32_t slot) {
  version = -1;
  ArrayRef<int8_t> bytes = native_save_read(slot);
  if (!bytes) return nullptr;
  version = 0;
  if (slot == 1 && isLegacy(bytes.get())) {
    buffer->setData(bytes.get(), 1, bytes->length - 1);
    return buffer.get();
  }
  // The length must cover the version byte and stay inside the file; what follows it is not read.
  if (bytes->length <= HEADER || unsignedShortAt(bytes.get(), 0) != MAGIC) return nullptr;
  const int32_t length = unsignedShortAt(bytes.get(), 2);
  if (length <= HEADER || length > bytes->length) return nullptr;
  if (crc->update(bytes.get(), HEADER, length - HEADER) != intAt(bytes.get(), 4)) return nullptr;
  version = (*bytes)[HEADER] & 0xFF;
  buffer->setData(bytes.get(), HEADER + 1, length - HEADER - 1);
  return buffer.get();
}
