/*
 * Produces a byte stream from two SHA-1 objects: state_ runs on for the generator's whole life,
 * and scratch_ finishes a copy of it for each 20-byte block. pos_ is the next unread byte of
 * block_, and the value BLOCK means that nothing in it may be handed out. Seeding adds to state_
 * and never replaces what it already absorbed.
 */
#include "framework/crypto/SecureRandom.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "framework/crypto/ByteRange.h"
#include "native/Arrays.h"
#include "runtime/IllegalStateException.h"

namespace {

constexpr int32_t BLOCK = 20;

// Fills n bytes from the kernel's generator, falling back to /dev/urandom.
bool systemBytes(int8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    // Short reads add up in got and an interrupted call is retried; any other failure leaves the
    // loop, and the fallback refills the buffer from its start.
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got == n) return true;
  FILE* f = std::fopen("/dev/urandom", "rb");
  if (!f) return false;
  got = std::fread(out, 1, n, f);
  std::fclose(f);
  return got == n;
}

}  // namespace

kivo_crypto_SecureRandom::kivo_crypto_SecureRandom(int64_t seed)
    : state_(new kivo_crypto_SHA1()),
      scratch_(new kivo_crypto_SHA1()),
      longBytes_(Array<int8_t>::make(8)),
      block_(Array<int8_t>::make(BLOCK)) {
  // drand48's generator, its state the seed's low 48 bits as they are
  uint64_t x = static_cast<uint64_t>(seed) & 0xFFFFFFFFFFFFull;
  for (int32_t i = 0; i < 5; ++i) {
    x = (x * 0x5DEECE66Dull + 0xB) & 0xFFFFFFFFFFFFull;
    uint32_t v = static_cast<uint32_t>(x >> 16);
    // Low byte first. With seed 0 the second step gives v = 0x0040942D, stored as 2D 94 40 00.
    for (int32_t b = 0; b < 4; ++b) (*block_)[4 * i + b] = static_cast<int8_t>(v >> (8 * b));
  }
  setSeed(block_.get());
}

void kivo_crypto_SecureRandom::setSeed(Array<int8_t>* seed) {
  kivo_crypto_Digest::updateAll(state_.get(), seed);
  // Drops the unread rest of the current block, so the next request already depends on the new
  // seed.
  pos_ = BLOCK;
}

void kivo_crypto_SecureRandom::addSystemEntropy() {
  ArrayRef<int8_t> seed = Array<int8_t>::make(32);
  if (!systemBytes(seed->data, 32)) {
    kv_throw<lang_IllegalStateException>(std::string_view("the system offers no random bytes"));
  }
  setSeed(seed.get());
  std::fill(seed->begin(), seed->end(), int8_t{0});
}

void kivo_crypto_SecureRandom::refill() {
  scratch_->copyState(state_.get());
  scratch_->digest(block_.get(), 0);
  // Absorbing the block moves the state on; without it every refill would return the same 20
  // bytes.
  state_->update(block_.get(), 0, BLOCK);
}

void kivo_crypto_SecureRandom::nextBytes(Array<int8_t>* out, int32_t offset, int32_t length) {
  kv_check_byte_range(out, offset, length);
  // An empty request returns before the refill, so it does not advance the stream.
  if (length == 0) return;
  if (pos_ == BLOCK) {
    refill();
    pos_ = 0;
  }
  while (length > 0) {
    int32_t n = std::min(BLOCK - pos_, length);
    native_array_copy_bytes(block_.get(), pos_, out, offset, n);
    pos_ += n;
    offset += n;
    length -= n;
    // A block used up makes the next one at once, even when the request is complete.
    if (pos_ == BLOCK) {
      refill();
      pos_ = 0;
    }
  }
}

int64_t kivo_crypto_SecureRandom::nextLong() {
  nextBytes(longBytes_.get(), 0, 8);
  uint64_t v = 0;
  // The unsigned cast prevents sign extension: a byte of 0xFF would otherwise set all the higher
  // bits of v.
  for (int8_t b : *longBytes_) v = (v << 8) | static_cast<uint8_t>(b);
  return static_cast<int64_t>(v);
}
