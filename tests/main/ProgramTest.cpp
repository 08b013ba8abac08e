// The real start-up, loop and shutdown with a test application that plays effects and music
// every few frames for a scripted minute with a pause in the middle: silent without a device,
// heard on the loopback device.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "framework/audio/AudioHarness.h"
#include "framework/core/Activity.h"
#include "framework/core/Application.h"
#include "main/EntryPoint.h"

namespace {

constexpr int MINUTE = 30 * 60;

// Plays the click every 10 frames, starts the music at frame 5 and again after it ends.
class SoundScreen : public kivo_Activity {
 public:
  void update() override {
    const int32_t f = kivo_Application::currentFrame;
    if (f % 10 == 0) click->play();
    if (f == 5 || (f > 5 && !kivo_Sound::currentMusic)) theme->play();
    if (f == 900) kivo_Platform::setVolume(0, 50);
  }
  kivo_SoundEffect__ref click =
      kv_cast<kivo_SoundEffect>(kivo_Sound::create(true, S("click.ogg").get()));
  kivo_SoundMusic__ref theme =
      kv_cast<kivo_SoundMusic>(kivo_Sound::create(false, S("theme.ogg").get()));
};

class SoundApp : public kivo_Application {
 public:
  void onCreate() override {
    screen = kivo_Activity__ref(new SoundScreen());
    setCurrentActivity(screen.get());
  }
  kivo_Activity__ref screen;
};

// The child's side: the program's run with the given environment; exits 0 only when the program
// returned 0, paused and resumed, and closed audio.
// The child's own asset folder (made by its own set-up) goes with it.
[[noreturn]] void runChild(const std::filesystem::path& dir, const std::map<std::string, std::string>& env) {
  const std::string sandbox = (dir / "sandbox").string();
  setenv("KV_HEADLESS", "1", 1);
  setenv("KV_MAX_FRAMES", std::to_string(MINUTE).c_str(), 1);
  setenv("KV_FPS", "0", 1);
  setenv("KV_SANDBOX", sandbox.c_str(), 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  unsetenv("KV_FAIL");
  // Half-way the window goes inactive (the program pauses, audio suspended) and comes back.
  const std::string script = (dir / "script.txt").string();
  const std::string trace = (dir / "trace.txt").string();
  std::ofstream(script) << "900 nav inactive\n900 nav active\n";
  setenv("KV_SCRIPT", script.c_str(), 1);
  setenv("KV_SCRIPT_END", "continue", 1);
  setenv("KV_TRACE", trace.c_str(), 1);
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  kivo_Platform::applicationFactory = []() -> kivo_Application* { return new SoundApp(); };
  char name[] = "program";
  char* argv[] = {name, nullptr};
  int code = kv_main(1, argv);
  std::fflush(stdout);
  std::ifstream in(trace);
  const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool paused = lines.find("pause") != std::string::npos && lines.find("resume") != std::string::npos;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::_Exit(code != 0 ? 3 : native_al_has_context() ? 4 : !paused ? 5 : 0);
}

class ProgramTest : public SoundAssetTest {
 protected:
  // Runs the program in a fresh process (the death-test machinery re-runs this test alone) and
  // expects it to exit cleanly.
  void runMinute(const std::map<std::string, std::string>& env) {
    writeOgg("click.ogg", 1, 22050, 2205);
    writeOgg("theme.ogg", 2, 44100, 44100);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runChild(dir_, env), ::testing::ExitedWithCode(0), "");
  }
};

TEST_F(ProgramTest, WithoutADeviceTheProgramRunsAMinuteSilentAndExitsCleanly) {
  for (const char* fault : {"alcOpenDevice", "alcCreateContext"}) {
    SCOPED_TRACE(fault);
    runMinute({{"KV_AUDIO", "default"}, {"KV_FAIL", fault}});
  }
  runMinute({{"KV_AUDIO", "none"}});
}

TEST_F(ProgramTest, OnTheLoopbackDeviceEveryFrameIsHeardAndWritten) {
  // The child runs this test again from the start in a folder of its own: the file it writes is
  // named by the parent, through the environment the child inherits.
  const char* named = std::getenv("KV_TEST_WAV");
  const std::string wav = named ? named : path("out.wav");
  setenv("KV_TEST_WAV", wav.c_str(), 1);
  runMinute({{"KV_AUDIO", "loopback:wav=" + wav}});
  unsetenv("KV_TEST_WAV");
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One frame of samples mixed for every frame the program ran.
  ASSERT_EQ(bytes.size(), 44u + 4u * NATIVE_AL_FRAME_SAMPLES * MINUTE);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  // Sound in every second of the minute: the click every third of a second, the music looped.
  // The click is mono, mixed equally into both sides; the theme's sides are tones a fifth apart,
  // so only the music makes the two sides differ.
  const sound::Decoded theme = writeOgg("theme.ogg", 2, 44100, 44100);
  std::vector<int16_t> themeSides(theme.samples.size() / 2);
  for (size_t i = 0; i < themeSides.size(); ++i) {
    themeSides[i] = static_cast<int16_t>((theme.samples[2 * i] - theme.samples[2 * i + 1]) / 2);
  }
  for (int second = 0; second < 60; ++second) {
    std::vector<int16_t> part(samples.begin() + second * 88200, samples.begin() + (second + 1) * 88200);
    EXPECT_GT(loudest(part), 1000) << "second " << second;
    std::vector<int16_t> sides(part.size() / 2);
    for (size_t i = 0; i < sides.size(); ++i) sides[i] = static_cast<int16_t>((part[2 * i] - part[2 * i + 1]) / 2);
    // Played at a gain of at most 1, the music reaches a good part of the theme's own level.
    EXPECT_GT(loudest(sides), loudest(themeSides) / 8) << "music in second " << second;
    EXPECT_LE(loudest(sides), loudest(themeSides) + 64) << "music in second " << second;
  }
}

}  // namespace
