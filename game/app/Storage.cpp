/*
 * Wraps a save body in a checked frame and unwraps it again. A writer calls begin, writes the body
 * into the returned buffer and calls commit; read returns the same buffer aimed at the body it
 * found. Because both share it, a read between begin and commit would lose what was being written.
 */
#include "game/app/Storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "native/Saves.h"

namespace {

constexpr int32_t MAGIC = 0xFACE;

int32_t unsignedShortAt(const Array<int8_t>* a, int32_t i) {
  // The masks undo sign extension: the byte 0xFA is -6 as int8_t and would otherwise fill the
  // upper bits with ones.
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
  // Leaves room for the header, which commit can fill only when length and checksum are known.
  buffer->skip(HEADER);
  buffer->writeByte(FORMAT_VERSION);
  return buffer.get();
}

bool velmarch_Storage::commit(int32_t slot) {
  // Taken before the buffer is set back to the start. A body of 5 bytes gives 14: 8 of header, 1
  // of version, 5 of body; the checksum covers the last 6.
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
  return bytes && bytes->length == 2 && (*bytes)[0] == 1;
}

kivo_util_ByteArrayBuffer* velmarch_Storage::read(int32_t slot) {
  version = -1;
  problem.clear();
  kv_read_status status = kv_read_status::read;
  ArrayRef<int8_t> bytes = native_save_read(slot, data->length, &status);
  if (!bytes && status == kv_read_status::missing) return nullptr;
  version = 0;
  if (!bytes) {
    problem = status == kv_read_status::too_large
                  ? "is longer than the " + std::to_string(data->length) + " bytes a save holds"
                  : std::string("cannot be read");
    return nullptr;
  }
  // Only slot 1 can hold the old layout. The buffer then covers the single progress byte, with
  // version 0 and no problem set.
  if (slot == 1 && isLegacy(bytes.get())) {
    buffer->setData(bytes.get(), 1, bytes->length - 1);
    return buffer.get();
  }
  // Assumed until every check has passed, so each early return below already carries its reason.
  problem = "is damaged";
  // The length must cover the version byte and stay inside the file; what follows it is not read.
  if (bytes->length <= HEADER || unsignedShortAt(bytes.get(), 0) != MAGIC) return nullptr;
  const int32_t length = unsignedShortAt(bytes.get(), 2);
  if (length <= HEADER || length > bytes->length) return nullptr;
  if (crc->update(bytes.get(), HEADER, length - HEADER) != intAt(bytes.get(), 4)) return nullptr;
  problem.clear();
  version = (*bytes)[HEADER] & 0xFF;
  // The body starts after the version byte: a framed length of 14 leaves 5 bytes from offset 9.
  buffer->setData(bytes.get(), HEADER + 1, length - HEADER - 1);
  return buffer.get();
}

// The reason is worded to follow the slot number, as in "save slot 2 is damaged".
void velmarch_Storage::setAside(int32_t slot, const std::string& why) {
  const std::string kept = kv_save_damaged_path(slot);
  if (native_save_set_aside(slot)) {
    std::fprintf(stderr, "save slot %d %s: kept as %s, and a fresh one is started\n", slot, why.c_str(), kept.c_str());
  } else {
    std::fprintf(stderr, "save slot %d %s and could not be kept as %s: %s\n", slot, why.c_str(), kept.c_str(),
                 std::strerror(errno));
  }
}
