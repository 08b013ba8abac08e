#pragma once
// The sound engine on OpenAL Soft's loopback device: each frame runs the engine's step and then
// mixes one frame of output, which the tests read back and compare with decoded samples.

#include <AL/al.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/audio/Sound.h"
#include "framework/audio/SoundEffect.h"
#include "framework/audio/SoundMusic.h"
#include "framework/core/Platform.h"
#include "native/audio/Audio.h"
#include "support/Expect.h"
#include "support/SoundFixture.h"

// The largest magnitude of the samples from index `from`.
inline int loudest(const std::vector<int16_t>& s, size_t from = 0) {
  int m = 0;
  for (size_t i = from; i < s.size(); ++i) m = std::max(m, std::abs(static_cast<int>(s[i])));
  return m;
}

// Counts the events a sound fires.
class EventCounter : public kivo_EventListener {
 public:
  void handleEvent(int32_t type, lang_Object*, lang_Object*) override {
    ++count;
    lastType = type;
  }
  int count = 0;
  int lastType = 0;
};

class EngineTest : public SoundAssetTest {
 protected:
  void SetUp() override {
    SoundAssetTest::SetUp();
    native_al_open(mode(), &kivo_Sound::initEngine);
  }
  void TearDown() override {
    kivo_Sound::releaseEngine();
    native_al_close();
    kivo_Platform::volumes[0] = kivo_Platform::volumes[1] = 100;
    SoundAssetTest::TearDown();
  }
  virtual const char* mode() { return "loopback"; }

  // 16-bit output is dithered: silence reads as at most this.
  static constexpr int DITHER = 1;

  // One frame: the engine's step, then 1470 stereo frames of output appended to heard.
  void frame() {
    kivo_Sound::updateAll();
    native_al_render_frame();
    const int16_t* b = native_al_frame_block();
    heard.insert(heard.end(), b, b + 2 * NATIVE_AL_FRAME_SAMPLES);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::vector<int16_t> lastFrame() const {
    return {heard.end() - 2 * NATIVE_AL_FRAME_SAMPLES, heard.end()};
  }
  // Index of the first value of `got` (from `from`) that is not gain x want[i % n]
  // within the output's dither (or the tolerance given); -1 when all match. `want` repeats when
  // wrap is set.
  static long firstMismatch(const std::vector<int16_t>& got, size_t from, size_t count,
                            const std::vector<int16_t>& want, float gain = 1.0f, bool wrap = false,
                            double tolerance = 1.5) {
    for (size_t i = 0; i < count; ++i) {
      if (!wrap && i >= want.size()) return static_cast<long>(i);
      double expected = gain * want[i % want.size()];
      if (std::abs(got[from + i] - expected) > tolerance) return static_cast<long>(i);
    }
    return -1;
  }
  static float sourceGain(int32_t source) {
    float g = -1;
    alGetSourcef(static_cast<ALuint>(source), AL_GAIN, &g);
    return g;
  }

  std::vector<int16_t> heard;
};
