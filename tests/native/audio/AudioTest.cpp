/*
 * Checks the decoder natives and the OpenAL natives through their public calls, judging them by
 * the samples, fields and states they give back. The decoder tests put a whole, damaged or edited
 * Ogg Vorbis stream among the test assets, open it into the fixture's one set of decoder fields,
 * and compare the reads with the encoder's reference samples or with the length the stream
 * reports. The context tests open a loopback device and pull rendered frames from it, so what a
 * source plays can be measured as numbers; other modes show the calls doing nothing without a
 * context. The audio context outlives a single call and is not held by the fixture, so each
 * context test must end with a close before the next one opens.
 */
#include "native/audio/Audio.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <vector>

#include "support/SoundFixture.h"

namespace {

// Every page of the stream sealed again with its checksum (CRC-32 04C11DB7, not reflected, over
// the page with the checksum zero), after an edit inside it.
void sealPages(std::vector<uint8_t>& bytes) {
  // A page is a 27-byte header, a table of as many lengths as byte 26 says, and the body those
  // lengths add up to. With two lengths, 255 and 10, the header is 29 bytes and the page 294. The
  // walk ends at the first place that does not start with the page mark, so the input has to be
  // whole pages from its first byte on.
  for (size_t at = 0; at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0;) {
    const size_t header = 27 + size_t{bytes[at + 26]};
    size_t length = header;
    for (size_t i = 27; i < header; ++i) length += bytes[at + i];
    // The checksum covers its own four bytes as zeros, so the old value has to be cleared before
    // the sum is taken.
    std::fill(bytes.begin() + static_cast<ptrdiff_t>(at + 22), bytes.begin() + static_cast<ptrdiff_t>(at + 26), 0);
    uint32_t crc = 0;
    for (size_t i = at; i < at + length; ++i) {
      crc ^= static_cast<uint32_t>(bytes[i]) << 24;
      // The top bit goes out first: when it is set, the polynomial is folded into the shifted
      // value.
      for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    // Stored lowest byte first: 0x11223344 becomes 44 33 22 11.
    for (int k = 0; k < 4; ++k) bytes[at + 22 + static_cast<size_t>(k)] = static_cast<uint8_t>(crc >> (8 * k));
    at += length;
  }
}

// One decoder per test, used again by each open. The decoder is closed before the base fixture
// tears down its own part, and since closing a closed decoder does nothing, tests may close it
// themselves.
class DecoderTest : public SoundAssetTest {
 protected:
  void TearDown() override {
    native_decoder_close(&d_);
    SoundAssetTest::TearDown();
  }
  // The temporary string lives until the end of the whole expression, so its pointer stays valid
  // during the call.
  void open(const char* name) { native_decoder_open(&d_, lang_String::fromUtf8(name).get()); }
  int32_t read(Array<int8_t>* into, int32_t offset, int32_t count) {
    return native_decoder_read(&d_, into, offset, count);
  }
  // The samples of `bytes` bytes at `offset` of a read buffer.
  static std::vector<int16_t> samples(Array<int8_t>* from, int32_t offset, int32_t bytes) {
    // Copied byte by byte because the offset may be odd, where reading through an int16_t pointer
    // would be misaligned.
    std::vector<int16_t> out(static_cast<size_t>(bytes / 2));
    if (bytes > 0) std::memcpy(out.data(), from->data + offset, static_cast<size_t>(bytes));
    return out;
  }
  // Counts single 16-bit values, not frames: 200 values are 100 stereo frames. The range must lie
  // within the decoded samples.
  static std::vector<int16_t> head(const sound::Decoded& d, size_t values, size_t from = 0) {
    return {d.samples.begin() + static_cast<ptrdiff_t>(from),
            d.samples.begin() + static_cast<ptrdiff_t>(from + values)};
  }
  native_DecoderFields d_;
};

TEST_F(DecoderTest, OpenSetsTheStreamFields) {
  struct Case { int32_t channels, rate, frames; };
  // The length counts frames whatever the channels, so the stereo stream of 3000 frames reports
  // 3000 and not 6000. A frame is two bytes per channel: 2 for mono, 4 for stereo.
  for (Case c : {Case{1, 22050, 44100}, Case{2, 44100, 3000}, Case{2, 11025, 1}}) {
    writeOgg("a.ogg", c.channels, c.rate, c.frames);
    open("a.ogg");
    EXPECT_NE(d_.handle, 0);
    EXPECT_EQ(d_.channels, c.channels);
    EXPECT_EQ(d_.sampleRate, c.rate);
    EXPECT_EQ(d_.lengthInSamples, c.frames);
    EXPECT_EQ(d_.bytesPerFrame, 2 * c.channels);
  }
}

TEST_F(DecoderTest, StreamsThatCannotPlayLeaveNoHandle) {
  writeOgg("three.ogg", 3, 22050, 1000);
  std::ofstream(path("junk.ogg")) << "not a sound";
  writeOgg("good.ogg", 1, 22050, 1000);
  // Three channels, bytes that are no Ogg stream, a name with no file and a path that climbs out
  // of the asset directory all have to fail alike. Each round starts from a live handle, so the
  // zero afterwards proves that the failed open cleared it.
  for (const char* name : {"three.ogg", "junk.ogg", "missing.ogg", "../good.ogg", ""}) {
    open("good.ogg");
    ASSERT_NE(d_.handle, 0);
    open(name);  // closes the good stream first: nothing leaks
    EXPECT_EQ(d_.handle, 0) << name;
    auto buffer = Array<int8_t>::make(64);
    EXPECT_EQ(read(buffer.get(), 0, 64), 0) << name;
  }
}

// Damaged files never crash the decoder: what still opens reads to its end inside the buffer,
// and what does not open is named on standard error once, however often it is opened.
TEST_F(DecoderTest, DamagedFilesOpenOrAreNamedOnce) {
  writeOgg("whole.ogg", 2, 22050, 44100);
  std::ifstream in(path("whole.ogg"), std::ios::binary);
  const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 6000u);
  uint32_t seed = 12345;
  // Takes the bytes by value, so the good stream stays whole for the next row. The seed starts
  // fixed and runs on from call to call: every run of the test makes the same damage, yet the rows
  // differ. The byte comes from the middle of the seed because the low bits of such a generator
  // repeat quickly.
  auto noise = [&seed](std::vector<uint8_t> v, size_t from, size_t to, size_t every) {
    for (size_t i = from; i < to; i += every) {
      seed = seed * 1103515245u + 12345u;
      v[i] = static_cast<uint8_t>(seed >> 16);
    }
    return v;
  };
  // Cutting the stream in half, or scrambling 64 bytes two thirds of the way in, leaves the
  // headers whole, so those rows open. The other rows lose or damage the headers and must not.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
  } cases[] = {
      {"half.ogg", {good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)}, true},
      {"head.ogg", {good.begin(), good.begin() + 60}, false},
      {"random.ogg", noise(good, 0, good.size(), 1), false},
      {"headers.ogg", noise(good, 28, good.size(), 7), false},
      {"body.ogg", noise(good, good.size() * 2 / 3, good.size() * 2 / 3 + 64, 1), true},
      {"empty.ogg", {}, false},
  };
  auto buffer = Array<int8_t>::make(4096);
  for (const Case& c : cases) {
    putAsset(c.name, c.bytes);
    // The second round opens the same name again and must stay quiet, even though it fails just as
    // the first did.
    for (int twice = 0; twice < 2; ++twice) {
      testing::internal::CaptureStderr();
      open(c.name);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(d_.handle != 0, c.opens) << c.name;
      const size_t named = said.find(path(c.name));
      if (c.opens || twice) {
        EXPECT_EQ(said, "") << c.name;
      } else {
        EXPECT_NE(named, std::string::npos) << c.name << ": " << said;
      }
      int32_t total = 0;
      // The cap on reads keeps a decoder that never reports its end from hanging the test. It is
      // far above need: 1000 reads of 4096 bytes are about 4 MB, while the whole tone is 176400
      // bytes.
      for (int32_t n, reads = 0; reads < 1000 && (n = read(buffer.get(), 0, 4096)) > 0; ++reads) {
        EXPECT_EQ(n % 4, 0) << c.name;
        total += n;
      }
      EXPECT_LE(total, 44100 * 4) << c.name;
    }
  }
}

// The setup header's first codebook made unbuildable (every one of its codes one bit long) with
// each page sealed again: the headers read and the stream opens, the first read or rewind fails,
// and the library would build the codebooks again on the next one and decode with the ones it
// left empty, dividing by zero. The stream ends at the failure instead, whatever is asked next.
TEST_F(DecoderTest, AStreamWhoseCodebooksDoNotBuildEndsAtTheFirstFailure) {
  sound::EncodeOptions o;
  o.channels = 2;
  o.sampleRate = 22050;
  std::vector<uint8_t> bytes = sound::encodeOggVorbis(tone(2, 22050, 22050, 440), o);
  const std::string text(bytes.begin(), bytes.end());
  // The search for the codebook mark starts at the setup packet, so the same letters in an earlier
  // header cannot be taken for it.
  const size_t book = text.find("BCV", text.find("\x05vorbis"));
  ASSERT_NE(book, std::string::npos);
  // Unordered and dense: the entries' 5-bit lengths follow the two flag bits.
  ASSERT_EQ(bytes[book + 8] & 3, 0);
  // After the three mark bytes and a 16-bit dimension comes the number of entries, 24 bits with
  // the lowest byte first.
  const size_t entries = bytes[book + 5] | bytes[book + 6] << 8 | bytes[book + 7] << 16;
  // There are only two different one-bit codes, so three or more entries of that length cannot
  // form a code.
  ASSERT_GT(entries, 2u);
  // Lengths are stored less one, so clearing the bits makes each length 1. Bits fill a byte from
  // the lowest up: entry 0 has bits 2 to 6 of byte 8, and entry 1 has its bit 7 and bits 0 to 3 of
  // byte 9.
  for (size_t bit = 2; bit < 2 + 5 * entries; ++bit) bytes[book + 8 + bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
  // Without new checksums the page would be dropped as damaged, and the open would fail before any
  // codebook was looked at.
  sealPages(bytes);
  putAsset("books.ogg", bytes);
  auto buffer = Array<int8_t>::make(4096);
  // The first failure comes from a read, or from a rewind before any read.
  for (bool rewindFirst : {false, true}) {
    open("books.ogg");
    ASSERT_NE(d_.handle, 0) << "the headers still read";
    if (rewindFirst) native_decoder_rewind(&d_);
    // The second pass asks again after another rewind, which must not bring the stream back to
    // life.
    for (int pass = 0; pass < 2; ++pass) {
      for (int reads = 0; reads < 4; ++reads) EXPECT_EQ(read(buffer.get(), 0, 4096), 0) << rewindFirst << pass << reads;
      native_decoder_rewind(&d_);
    }
    // No close was called in this round: the failure itself gave up the handle.
    EXPECT_EQ(d_.handle, 0);
  }
}

// The last page's position lowered (and the page sealed again): the stream says it is shorter
// than its audio, and no read, before or after a rewind, hands out more than it says.
TEST_F(DecoderTest, NoReadGoesPastTheLength) {
  sound::EncodeOptions o;
  o.channels = 2;
  o.sampleRate = 22050;
  std::vector<uint8_t> bytes = sound::encodeOggVorbis(tone(2, 22050, 22050, 440), o);
  size_t last = 0;
  // Steps from page to page by the lengths in their headers; after the loop, last is the start of
  // the final page.
  for (size_t at = 0; at + 27 <= bytes.size();) {
    last = at;
    const size_t header = 27 + size_t{bytes[at + 26]};
    size_t length = header;
    for (size_t i = 27; i < header; ++i) length += bytes[at + i];
    at += length;
  }
  const uint64_t position = 4000;
  // The position is the 64-bit number at bytes 6 to 13 of the page, lowest byte first: 4000 is A0
  // 0F and then six zeros.
  for (int k = 0; k < 8; ++k) bytes[last + 6 + static_cast<size_t>(k)] = static_cast<uint8_t>(position >> (8 * k));
  sealPages(bytes);
  putAsset("short.ogg", bytes);
  open("short.ogg");
  ASSERT_NE(d_.handle, 0);
  // Asks only that the length dropped below the 22050 frames encoded; the totals below are then
  // held against whatever the decoder reports.
  ASSERT_GT(d_.lengthInSamples, 0);
  ASSERT_LT(d_.lengthInSamples, 22050);
  auto buffer = Array<int8_t>::make(4096);
  for (int pass = 0; pass < 2; ++pass) {
    int32_t total = 0;
    for (int32_t n, reads = 0; reads < 1000 && (n = read(buffer.get(), 0, 4096)) > 0; ++reads) total += n;
    EXPECT_EQ(total, d_.lengthInSamples * 4) << pass;
    native_decoder_rewind(&d_);
  }
}

TEST_F(DecoderTest, ReadsWholeFramesOfTheDecodedSamples) {
  sound::Decoded want = writeOgg("s.ogg", 2, 44100, 5000);
  open("s.ogg");
  auto buffer = Array<int8_t>::make(8192);
  // The steps build on each other. from is the place in the decoded stream, in 16-bit values: 4096
  // bytes are 2048 values, 4092 bytes more make 4094, and one frame more makes 4096. The last step
  // has room for half a frame and gets nothing.
  struct Step { int32_t offset, count, bytes; size_t from; };
  // 4095 bytes hold 1023 whole stereo frames; an odd offset still gets whole frames.
  for (Step s : {Step{0, 4096, 4096, 0}, Step{0, 4095, 4092, 2048}, Step{3, 6, 4, 4094},
                 Step{1, 2, 0, 4096}}) {
    int32_t n = read(buffer.get(), s.offset, s.count);
    ASSERT_EQ(n, s.bytes) << s.offset << "+" << s.count;
    EXPECT_EQ(samples(buffer.get(), s.offset, n), head(want, static_cast<size_t>(n / 2), s.from));
  }
  // Out of the buffer: nothing is written.
  EXPECT_EQ(read(buffer.get(), 8190, 4), 0);
  EXPECT_EQ(read(buffer.get(), -2, 4), 0);
  EXPECT_EQ(read(nullptr, 0, 4), 0);

  // The steps handed out 8192 bytes. The refused calls must not have moved the stream either, or
  // the rest would not add up to 20000.
  int32_t total = 4096 + 4092 + 4;
  for (int32_t n; (n = read(buffer.get(), 0, 8192)) > 0;) total += n;
  EXPECT_EQ(total, 5000 * 4);
  EXPECT_EQ(read(buffer.get(), 0, 8192), 0);  // stays at the end

  native_decoder_rewind(&d_);
  ASSERT_EQ(read(buffer.get(), 0, 400), 400);
  EXPECT_EQ(samples(buffer.get(), 0, 400), head(want, 200));
}

TEST_F(DecoderTest, CloseTwiceIsSafe) {
  writeOgg("m.ogg", 1, 22050, 100);
  open("m.ogg");
  native_decoder_close(&d_);
  EXPECT_EQ(d_.handle, 0);
  native_decoder_close(&d_);
  // A rewind of a closed decoder must not open it again.
  native_decoder_rewind(&d_);
  EXPECT_EQ(d_.handle, 0);
}

// Kept outside the tests because the start-up callback takes no argument that could carry a
// counter.
int startUps = 0;
void countStartUp() { ++startUps; }

// The close after each test also runs when the test has closed already, or never got a context;
// both must be harmless.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override { startUps = 0; }
  void TearDown() override { native_al_close(); }
  static std::vector<int16_t> render(int32_t frames) {
    // Filled with 77 beforehand, so a render that reports success without writing anything does
    // not pass for silence or for the expected level.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 77);
    EXPECT_TRUE(native_al_render(out.data(), frames));
    return out;
  }
  static int16_t loudest(const std::vector<int16_t>& s) {
    int16_t m = 0;
    for (int16_t v : s) m = std::max<int16_t>(m, static_cast<int16_t>(std::abs(v)));
    return m;
  }
  // A source playing a looping stereo buffer of a constant level.
  static int32_t playConstant(int16_t level) {
    // 1000 stereo frames last about 23 ms, less than the 1470 frames the tests render at once, so
    // without looping the source would run dry in the middle of a render.
    auto pcm = Array<int8_t>::make(4 * 1000);
    for (int32_t i = 0; i < 2000; ++i) reinterpret_cast<int16_t*>(pcm->data)[i] = level;
    int32_t buffer = native_al_gen_buffer_2();
    native_al_buffer_data(buffer, AL_FORMAT_STEREO16, pcm.get(), pcm->length, 44100);
    int32_t source = native_al_gen_source_2();
    native_al_source_i(source, AL_BUFFER, buffer);
    native_al_source_i(source, AL_LOOPING, AL_TRUE);
    native_al_source_play(source);
    return source;
  }
};

TEST_F(ContextTest, LoopbackLifecycleOpensPausesAndCloses) {
  native_al_open("loopback", countStartUp);
  // Had this second open started anything, the count below would be 2.
  native_al_open("loopback", countStartUp);  // already open: nothing more
  ASSERT_TRUE(native_al_has_context());
  EXPECT_EQ(startUps, 1);
  EXPECT_NE(native_al_get_string(AL_VERSION), nullptr);
  int32_t source = playConstant(8000);
  EXPECT_NEAR(loudest(render(1470)), 8000, 1);  // 16-bit output is dithered

  native_al_suspend();
  EXPECT_TRUE(native_al_is_suspended());
  EXPECT_EQ(loudest(render(1470)), 0);  // paused means silent
  native_al_resume();
  EXPECT_FALSE(native_al_is_suspended());
  EXPECT_NEAR(loudest(render(1470)), 8000, 1);  // 16-bit output is dithered
  // The pause stops the output and not the source, which is still playing without a new play call.
  EXPECT_EQ(native_al_get_source_i(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(native_al_get_error(), AL_NO_ERROR);

  native_al_close();
  EXPECT_FALSE(native_al_has_context());
  EXPECT_EQ(native_al_get_source_i(source, AL_SOURCE_STATE), 0);
  EXPECT_EQ(native_al_get_string(AL_VERSION), nullptr);
  // With the context gone, a render must say so and leave the caller's samples as they were.
  std::vector<int16_t> untouched(2, 5);
  EXPECT_FALSE(native_al_render(untouched.data(), 1));
  EXPECT_EQ(untouched[0], 5);
}

TEST_F(ContextTest, NoneModeRunsTheStartUpWithEveryCallANoOp) {
  // The start-up still runs, so a program that does its loading there carries on without sound.
  native_al_open("none", countStartUp);
  EXPECT_EQ(startUps, 1);
  EXPECT_FALSE(native_al_has_context());
  auto names = Array<int32_t>::make(8);
  native_al_gen_source(8, names.get());
  EXPECT_EQ(names->at(7), 0);
  EXPECT_EQ(native_al_gen_source_2(), 0);
  EXPECT_EQ(native_al_get_source_i(1, AL_BUFFERS_QUEUED), 0);
  native_al_source_play(1);
  native_al_suspend();
  native_al_resume();
  native_al_render_frame();
  native_al_close();
  native_al_close();
}

TEST_F(ContextTest, UnqueueRemovesProcessedBuffers) {
  native_al_open("loopback", nullptr);
  auto names = Array<int32_t>::make(5);
  // Four names go in from index 1 on, so slot 0 staying zero shows that the offset is honoured.
  native_al_gen_buffer(4, names.get(), 1);
  EXPECT_EQ(names->at(0), 0);
  // Each buffer holds 1470 frames, exactly what one native_al_render_frame takes.
  auto pcm = Array<int8_t>::make(1470 * 4);
  for (int32_t i = 1; i <= 4; ++i) {
    native_al_buffer_data(names->at(i), AL_FORMAT_STEREO16, pcm.get(), pcm->length, 44100);
  }
  int32_t source = native_al_gen_source_2();
  native_al_source_queue_buffers_2(source, names->at(1));
  auto rest = Array<int32_t>::of({names->at(2), names->at(3), names->at(4)});
  native_al_source_queue_buffers(source, 3, rest.get());
  native_al_source_play(source);
  // Three frames use up buffers 1 to 3, and the ten samples after them carry the source into the
  // fourth. So three buffers are done and one is still queued.
  for (int i = 0; i < 3; ++i) native_al_render_frame();
  render(10);
  EXPECT_EQ(native_al_get_source_i(source, AL_BUFFERS_PROCESSED), 3);
  native_al_source_unqueue_buffers(source, 3);
  EXPECT_EQ(native_al_get_source_i(source, AL_BUFFERS_QUEUED), 1);
  EXPECT_EQ(native_al_get_source_i(source, AL_BUFFERS_PROCESSED), 0);
  EXPECT_EQ(native_al_get_error(), AL_NO_ERROR);
}

TEST_F(ContextTest, LoopbackWritesTheRenderedFramesAsWav) {
  // The process id keeps test runs going on at the same time from writing to one file.
  std::string wav = (std::filesystem::temp_directory_path() /
                     ("kv-audio-" + std::to_string(getpid()) + ".wav")).string();
  native_al_open(("loopback:wav=" + wav).c_str(), nullptr);
  playConstant(1234);
  native_al_render_frame();
  native_al_render_frame();
  // The close ends the recording, so the file is read after it.
  native_al_close();
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(wav);
  // Two rendered frames of 1470 stereo 16-bit samples: 11760 bytes, behind a 44-byte WAV header.
  const uint32_t data = 2 * 1470 * 4;
  ASSERT_EQ(bytes.size(), 44 + data);
  auto le32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 44 + data - 8.
  EXPECT_EQ(le32(4), 36 + data);
  EXPECT_EQ(le32(24), 44100u);
  EXPECT_EQ(le32(40), data);
  int16_t last;
  std::memcpy(&last, bytes.data() + bytes.size() - 2, 2);
  EXPECT_NEAR(last, 1234, 1);
}

TEST_F(ContextTest, AFailedDeviceOrContextLeavesEveryCallANoOp) {
  // Each round makes one of the two steps fail. The count is set back inside the loop because
  // SetUp runs once for both rounds.
  for (native_AudioFaults faults : {native_AudioFaults{true, false}, native_AudioFaults{false, true}}) {
    startUps = 0;
    native_al_open("loopback", countStartUp, faults);
    EXPECT_EQ(startUps, 1);
    EXPECT_FALSE(native_al_has_context());
    EXPECT_EQ(native_al_gen_buffer_2(), 0);
    std::vector<int16_t> out(2, 5);
    EXPECT_FALSE(native_al_render(out.data(), 1));
    native_al_close();
  }
}

TEST(NoDevice, OpenFailsCheckedAndTheProgramRunsSilent) {
  // In this style the child starts the test program anew instead of going on from a fork, so
  // startUps is 0 there and no earlier test has touched OpenAL. The exit code carries the verdict
  // back to the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, so OpenAL reads a driver list with no usable backend.
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        unsetenv("KV_AUDIO");
        native_al_open(nullptr, countStartUp);
        bool ok = !native_al_has_context() && startUps == 1 && native_al_gen_source_2() == 0;
        native_al_suspend();
        native_al_resume();
        native_al_close();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
