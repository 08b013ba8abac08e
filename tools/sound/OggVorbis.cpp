/*
 * Turns float samples into an Ogg Vorbis stream in memory, decodes such a stream to 16-bit
 * samples, and compares the two. Encoding takes samples through libvorbis analysis to packets and
 * then to pages; an Encoder holds the library state between these stages and frees it on every
 * exit, throws included. Decoding gives libvorbisfile read, seek and tell callbacks that share one
 * position in the byte vector. The check looks at channels, rate and frame count, not at the sound
 * itself.
 */
#include "tools/sound/OggVorbis.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sound {
namespace {

// The bytes of a file being decoded, read through libvorbisfile's callbacks.
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  // Stays within 0..bytes->size(): readMemory subtracts it from the unsigned size, so a larger
  // value would wrap round and read past the end.
  size_t at = 0;
};

size_t readMemory(void* to, size_t size, size_t n, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  // Counts whole items, as fread does: with 10 bytes left and a size of 4, two items are copied
  // and two bytes stay unread.
  size_t items = std::min(n, (m->bytes->size() - m->at) / size);
  if (items == 0) return 0;
  std::memcpy(to, m->bytes->data() + m->at, items * size);
  m->at += items * size;
  return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes->size());
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) : size;
  // The end itself is a valid position, which libvorbisfile seeks to when it measures the file. A
  // refused seek leaves the position alone: at 40, an offset of -50 from SEEK_CUR is below -40 and
  // returns -1.
  if (offset < -base || base + offset > size) return -1;
  m->at = static_cast<size_t>(base + offset);
  return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

void append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Owns the libvorbis and libogg state of one encoding.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once dsp and block are initialised, as streaming is for stream, so that the destructor
  // clears only what was set up when the constructor's caller throws early.
  bool analysing = false;
  bool streaming = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streaming) ogg_stream_clear(&stream);
    if (analysing) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    // info goes last because dsp keeps a pointer to it.
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  // A copy would free the same library buffers twice, and its dsp would still point at the other
  // object's info.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Moves everything libvorbis can analyse so far into pages. A block may yield no packet yet and
  // a packet may not fill a page, so the remainder waits inside the libraries for the next call or
  // the final flush.
  void drain(std::vector<uint8_t>& out) {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is taken here: the bitrate engine receives the block and hands out the packets
      // below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream, &page) != 0) append(out, page);
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved,
                                     const EncodeOptions& o) {
  if (o.channels < 1 || o.channels > 8) throw std::invalid_argument("channels must be 1 to 8");
  if (o.sampleRate < 8000 || o.sampleRate > 192000) {
    throw std::invalid_argument("sample rate must be 8000 to 192000");
  }
  // Must follow the channel check, which rules out a division by zero.
  if (interleaved.size() % static_cast<size_t>(o.channels) != 0) {
    throw std::invalid_argument("sample count is not a whole number of frames");
  }
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, o.channels, o.sampleRate, o.quality) != 0) {
    throw std::invalid_argument("the Vorbis encoder refuses these settings");
  }
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  e.analysing = true;
  ogg_stream_init(&e.stream, static_cast<int>(o.serial));
  e.streaming = true;

  std::vector<uint8_t> out;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
  // Vorbis fixes this order: identification, comments, codebooks.
  ogg_stream_packetin(&e.stream, &id);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  // The headers end on a page of their own, as decoders expect.
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);

  const size_t frames = interleaved.size() / static_cast<size_t>(o.channels);
  constexpr size_t CHUNK = 1024;
  // Feeds at most 1024 frames at a time and drains after each, so 2500 frames go in as 1024, 1024
  // and 452.
  for (size_t done = 0; done < frames; done += CHUNK) {
    size_t n = std::min(CHUNK, frames - done);
    // Asked for anew in each round, since the pointers are only good until vorbis_analysis_wrote.
    float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      for (int32_t c = 0; c < o.channels; ++c) {
        // libvorbis wants one array per channel, so the samples are separated here: in stereo,
        // frame 1025 of the left channel is read from index 2050.
        float s = interleaved[(done + i) * static_cast<size_t>(o.channels) + static_cast<size_t>(c)];
        buffer[c][i] = std::clamp(s, -1.0f, 1.0f);
      }
    }
    vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
    e.drain(out);
  }
  // Zero frames mark the end of the stream. libvorbis then finishes the last blocks and records
  // the true length, without which the decoded frame count would include padding.
  vorbis_analysis_wrote(&e.dsp, 0);
  e.drain(out);
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);
  return out;
}

Decoded decodeOggVorbis(const std::vector<uint8_t>& bytes) {
  MemoryFile file{&bytes};
  OggVorbis_File vf;
  // No close callback, because the caller owns the bytes. On a failed open libvorbisfile cleans up
  // vf itself.
  const ov_callbacks callbacks = {readMemory, seekMemory, nullptr, tellMemory};
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
    throw std::runtime_error("not an Ogg Vorbis file");
  }
  Decoded d;
  const vorbis_info* info = ov_info(&vf, -1);
  d.channels = info ? info->channels : 0;
  d.sampleRate = info ? static_cast<int32_t>(info->rate) : 0;
  // Samples in the host's byte order can be copied straight into int16_t below.
  const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
  std::vector<char> block(4096);
  long n;
  int link = 0;
  // ov_read returns bytes, here of signed 16-bit samples: 4096 bytes are 2048 samples, or 1024
  // stereo frames. Zero is the end; a negative result, such as a gap in the data, also ends the
  // loop and is rejected below.
  while ((n = ov_read(&vf, block.data(), static_cast<int>(block.size()), bigEndian, 2, 1, &link)) > 0) {
    const size_t at = d.samples.size();
    d.samples.resize(at + static_cast<size_t>(n) / 2);
    std::memcpy(d.samples.data() + at, block.data(), static_cast<size_t>(n));
  }
  // Comes before the throw so that a failed decode releases the decoder too.
  ov_clear(&vf);
  if (n < 0 || d.channels < 1) throw std::runtime_error("not a decodable Ogg Vorbis file");
  d.frames = static_cast<int32_t>(d.samples.size() / static_cast<size_t>(d.channels));
  return d;
}

std::string checkOggVorbis(const std::vector<uint8_t>& bytes, const EncodeOptions& o,
                           int32_t frames) {
  Decoded d;
  try {
    d = decodeOggVorbis(bytes);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  auto wrong = [](const char* what, int32_t got, int32_t want) {
    return std::string(what) + " " + std::to_string(got) + ", expected " + std::to_string(want);
  };
  // Channels are compared first because the frame count was divided by them. A mismatch reads like
  // "frames 1000, expected 1024".
  if (d.channels != o.channels) return wrong("channels", d.channels, o.channels);
  if (d.sampleRate != o.sampleRate) return wrong("sample rate", d.sampleRate, o.sampleRate);
  if (d.frames != frames) return wrong("frames", d.frames, frames);
  return {};
}

}  // namespace sound
