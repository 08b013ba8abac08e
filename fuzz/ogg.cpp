// Feeds arbitrary bytes, as a file, to the Ogg Vorbis decoder natives: a file either opens with
// sane fields and reads whole frames inside the buffer until its end (and again after a rewind),
// or leaves no handle. The first byte shapes the reads.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "native/audio/Audio.h"

namespace {

// One in-memory file for the whole run, reopened by path so the decoder sees a real file.
int memoryFile() {
  static int fd = memfd_create("fuzz-ogg", MFD_CLOEXEC);
  return fd;
}

void readToEnd(native_DecoderFields* d, Array<int8_t>* buffer, uint8_t shape) {
  int64_t total = 0;
  for (int reads = 0; reads < 4096; ++reads) {
    const int32_t offset = shape & 7;
    const int32_t count = 1 + ((shape >> 3) * 97 + reads * 31) % (buffer->length - offset);
    const int32_t n = native_decoder_read(d, buffer, offset, count);
    if (n < 0 || n > count || n % d->bytesPerFrame != 0) std::abort();
    if (n == 0) break;
    total += n;
  }
  // A stream may end early where it is damaged, never later than its length says.
  if (total > static_cast<int64_t>(d->lengthInSamples) * d->bytesPerFrame + 65536) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 17) return 0;
  const int fd = memoryFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  if (pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) std::abort();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);

  native_DecoderFields d;
  native_decoder_open_path(&d, path.c_str());
  if (d.handle != 0) {
    if (d.channels < 1 || d.channels > 2 || d.sampleRate < 1 || d.lengthInSamples < 0 ||
        d.bytesPerFrame != 2 * d.channels) {
      std::abort();
    }
    ArrayRef<int8_t> buffer = Array<int8_t>::make(4096 + 8);
    readToEnd(&d, buffer.get(), data[0]);
    native_decoder_rewind(&d);
    readToEnd(&d, buffer.get(), static_cast<uint8_t>(data[0] ^ 0x5A));
  }
  native_decoder_close(&d);
  if (d.handle != 0) std::abort();
  return 0;
}
