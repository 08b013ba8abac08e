/*
 * Writes small Ogg files whose decoded samples are known and checks that one decoder, reopened on
 * file after file, reports their format and returns the same bytes. Reads carry on from where the
 * last one stopped until rewind goes back to the first sample. After reset or a failed open the
 * decoder counts as closed and the fields checked here read zero.
 */
#include "framework/audio/SoundDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/Expect.h"
#include "support/SoundFixture.h"

namespace {

class SoundDecoderTest : public SoundAssetTest {
 protected:
  kivo_SoundDecoder__ref d{new kivo_SoundDecoder()};
};

TEST_F(SoundDecoderTest, FieldsAndByteLength) {
  struct Case { int32_t channels, rate, frames, byteLength; };
  // Byte length is frames x channels x 2: 1000 stereo frames give 4000. The second case reopens
  // without a close.
  for (Case c : {Case{1, 22050, 44100, 88200}, Case{2, 44100, 1000, 4000}}) {
    writeOgg("a.ogg", c.channels, c.rate, c.frames);
    d->open(S("a.ogg").get());
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->getChannels(), c.channels);
    EXPECT_EQ(d->getSampleRate(), c.rate);
    EXPECT_EQ(d->getBytesPerFrame(), 2 * c.channels);
    EXPECT_EQ(d->getByteLength(), c.byteLength);
  }
  d->reset();
  EXPECT_FALSE(d->isOpen());
  EXPECT_EQ(d->getByteLength(), 0);
  EXPECT_EQ(d->getChannels(), 0);
}

TEST_F(SoundDecoderTest, ReadFillsTheRangeAcrossDecodeCalls) {
  sound::Decoded want = writeOgg("s.ogg", 2, 44100, 3000);
  d->open(S("s.ogg").get());
  auto bytes = Array<int8_t>::make(20000);
  // The 2 is an offset into the array, not into the stream, so the stream is still read from its
  // first byte.
  EXPECT_EQ(d->read(bytes.get(), 2, 5000), 5000);  // many decode calls
  EXPECT_EQ(std::memcmp(bytes->data + 2, want.samples.data(), 5000), 0);
  EXPECT_EQ(d->read(bytes.get(), 0, 20000), 12000 - 5000);  // the rest, then the end
  EXPECT_EQ(d->read(bytes.get(), 0, 20000), 0);
  d->rewind();
  EXPECT_EQ(d->read(bytes.get(), 0, 20000), 12000);
  EXPECT_EQ(std::memcmp(bytes->data, want.samples.data(), 12000), 0);
  // Nothing read outside the array or when closed.
  d->rewind();
  EXPECT_EQ(d->read(bytes.get(), 19999, 2), 0);
  EXPECT_EQ(d->read(bytes.get(), -1, 2), 0);
  EXPECT_EQ(d->read(nullptr, 0, 2), 0);
  d->close();
  d->close();
  EXPECT_EQ(d->read(bytes.get(), 0, 2), 0);
}

TEST_F(SoundDecoderTest, ReopeningAndFailedOpensLeaveNoStreamAndZeroFields) {
  writeOgg("a.ogg", 2, 44100, 1000);
  writeOgg("five.ogg", 5, 44100, 1000);
  for (const char* name : {"a.ogg", "missing.ogg", "five.ogg"}) {
    // A good file first gives the second open a live stream and non-zero fields to clear.
    d->open(S("a.ogg").get());
    d->open(S(name).get());
    EXPECT_EQ(d->isOpen(), name[0] == 'a') << name;
    if (!d->isOpen()) {
      EXPECT_EQ(d->getChannels(), 0) << name;
      EXPECT_EQ(d->getByteLength(), 0) << name;
    }
  }
  EXPECT_EQ(kivo_SoundDecoder::getShared(), kivo_SoundDecoder::getShared());
  kivo_SoundDecoder::releaseShared();
}

}  // namespace
