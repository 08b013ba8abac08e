/*
 * Wraps the native decoder in an object that owns one stream at a time, and keeps one shared
 * instance. Opening closes the previous stream first, and the destructor closes the last.
 */
#include "framework/audio/SoundDecoder.h"

namespace {
kivo_SoundDecoder__ref& shared() {
  static kivo_SoundDecoder__ref d;
  return d;
}
}  // namespace

kivo_SoundDecoder::~kivo_SoundDecoder() { close(); }

void kivo_SoundDecoder::open(lang_String* name) {
  reset();
  native_decoder_open(this, name);
}

int32_t kivo_SoundDecoder::decode(Array<int8_t>* bytes, int32_t offset, int32_t count) {
  return native_decoder_read(this, bytes, offset, count);
}

int32_t kivo_SoundDecoder::read(Array<int8_t>* bytes, int32_t offset, int32_t count) {
  // The room left is found by subtraction because offset + count could overflow.
  if (handle == 0 || !bytes || offset < 0 || count < 0 || offset > bytes->length ||
      count > bytes->length - offset) {
    return 0;
  }
  int32_t total = 0;
  // One decode may give less than asked, so 32768 bytes may arrive as 20000 and 12768. A short
  // total means the end; an error returns -1 even after some bytes were written.
  while (total < count) {
    int32_t n = decode(bytes, offset + total, count - total);
    if (n < 0) return -1;
    if (n == 0) return total;
    total += n;
  }
  return total;
}

void kivo_SoundDecoder::rewind() { native_decoder_rewind(this); }

void kivo_SoundDecoder::close() { native_decoder_close(this); }

void kivo_SoundDecoder::reset() {
  // Zeroing the handle of an open stream would lose it: close it first.
  close();
  static_cast<native_DecoderFields&>(*this) = native_DecoderFields();
}

kivo_SoundDecoder__ref kivo_SoundDecoder::getShared() {
  kivo_SoundDecoder__ref& d = shared();
  if (!d) d = kivo_SoundDecoder__ref(new kivo_SoundDecoder());
  return d;
}

void kivo_SoundDecoder::releaseShared() { shared() = nullptr; }
