// Feeds arbitrary bytes, as a file, to the Ogg Vorbis decoder natives: a file either opens with
// sane fields and reads whole frames inside the buffer until its end (and again after a rewind),
// or leaves no handle. The first byte shapes the reads.
// The decoding library is not built for coverage, and every Ogg page carries a checksum: a
// byte changed anywhere in a page makes the page unreadable, so plain mutations stop at the
// framing. The mutator below changes the inside of one page (its length and lacing kept, or
// its header fields) and seals it with a new checksum, so mutated pages decode through the
// headers and the audio packets.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "native/audio/Audio.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The page checksum: CRC-32 with polynomial 04C11DB7, not reflected, from 0, over the page
// with its checksum field zero.
uint32_t pageChecksum(const uint8_t* p, size_t n) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = crc << 8 ^ table[(crc >> 24 ^ p[i]) & 0xFF];
  return crc;
}

constexpr size_t PAGE_HEADER = 27;
constexpr size_t CHECKSUM_AT = 22;

struct Page {
  size_t at, header, body;
};

// The whole pages from the start of the bytes, in order.
std::vector<Page> pagesOf(const uint8_t* d, size_t n) {
  std::vector<Page> pages;
  size_t at = 0;
  while (n - at >= PAGE_HEADER && std::memcmp(d + at, "OggS", 4) == 0) {
    const size_t header = PAGE_HEADER + d[at + 26];
    if (n - at < header) break;
    size_t body = 0;
    for (size_t i = PAGE_HEADER; i < header; ++i) body += d[at + i];
    if (n - at - header < body) break;
    pages.push_back({at, header, body});
    at += header + body;
  }
  return pages;
}

void seal(uint8_t* page, size_t length) {
  std::memset(page + CHECKSUM_AT, 0, 4);
  const uint32_t crc = pageChecksum(page, length);
  for (int i = 0; i < 4; ++i) page[CHECKSUM_AT + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

// Mutates bytes in place without changing their number.
void mutateInPlace(uint8_t* p, size_t n) {
  if (n == 0) return;
  std::vector<uint8_t> before(p, p + n);
  const size_t kept = LLVMFuzzerMutate(p, n, n);
  if (kept < n) std::memcpy(p + kept, before.data() + kept, n - kept);
}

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

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  const std::vector<Page> pages = size > 1 ? pagesOf(data + 1, size - 1) : std::vector<Page>();
  // Now and then the bytes as they are, for the framing itself.
  if (pages.empty() || random() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  const Page& p = pages[random() % pages.size()];
  uint8_t* page = data + 1 + p.at;
  if (random() % 4 == 0) {
    // Version, flags, position, serial and sequence number.
    mutateInPlace(page + 4, CHECKSUM_AT - 4);
  } else {
    mutateInPlace(page + p.header, p.body);
  }
  seal(page, p.header + p.body);
  if (random() % 4 == 0) data[0] = static_cast<uint8_t>(random());
  return size;
}
