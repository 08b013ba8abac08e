/*
 * Checks CRC-32 against known check values, then that offset and length pick the bytes, that a
 * running value carries over from call to call, and that a range outside the array throws.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/util/CRC32.h"
#include "support/Expect.h"

namespace {

// The filler is non-zero, 0xA5 upward, so reading it by a wrong offset would change the checksum.
// The terminating zero is not copied.
ArrayRef<int8_t> bytes(const char* s, int32_t pad = 0) {
  int32_t n = static_cast<int32_t>(std::strlen(s));
  ArrayRef<int8_t> a = Array<int8_t>::make(pad + n);
  for (int32_t i = 0; i < pad; ++i) (*a)[i] = static_cast<int8_t>(0xA5 + i);
  std::memcpy(a->data + pad, s, static_cast<size_t>(n));
  return a;
}

TEST(CRC32Test, KnownAnswersAndRanges) {
  kivo_util_CRC32__ref crc = new kivo_util_CRC32();
  ArrayRef<int8_t> check = bytes("123456789");
  EXPECT_EQ(static_cast<uint32_t>(crc->update(check.get(), 0, 9)), 0xCBF43926u);
  EXPECT_EQ(static_cast<uint32_t>(crc->update(bytes("The quick brown fox jumps over the lazy dog").get(), 0, 43)), 0x414FA339u);
  EXPECT_EQ(crc->update(check.get(), 0, 0), 0);
  EXPECT_EQ(crc->update(check.get(), 3, -4), 0);
  // A save body after an 8-byte header: the header bytes do not count.
  EXPECT_EQ(static_cast<uint32_t>(crc->update(bytes("123456789", 8).get(), 8, 9)), 0xCBF43926u);
  // The same object answers the same again: no state is carried between calls.
  EXPECT_EQ(static_cast<uint32_t>(crc->update(check.get(), 0, 9)), 0xCBF43926u);
}

TEST(CRC32Test, SplitUpdatesMatchOnePass) {
  ArrayRef<int8_t> check = bytes("123456789");
  // The static form continues from the value passed first, 0 to start. At k = 9 the second part is
  // empty, starts at the array's end and must return that value unchanged.
  for (int32_t k = 0; k <= 9; ++k) {
    int32_t part = kivo_util_CRC32::update(0, check.get(), 0, k);
    EXPECT_EQ(static_cast<uint32_t>(kivo_util_CRC32::update(part, check.get(), k, 9 - k)), 0xCBF43926u) << k;
  }
}

TEST(CRC32Test, RangeOutsideTheArrayThrows) {
  kivo_util_CRC32__ref crc = new kivo_util_CRC32();
  ArrayRef<int8_t> a = bytes("1234");
  // The start is valid, but 1 + 4 = 5 runs past the 4 bytes.
  KV_EXPECT_THROW(crc->update(a.get(), 1, 4), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(crc->update(a.get(), -1, 2), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(crc->update(nullptr, 0, 1), lang_IndexOutOfBoundsException);
}

}  // namespace
