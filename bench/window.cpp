// The game in a window, on an X server of its own whose screen either holds the 600 x 1024
// window (1280 x 1280) or is smaller (1280 x 800: the window is made 431 x 736 and the display
// fitted into it). Unpaced on the virtual clock, the program's own CPU time (user and system,
// from /proc) is read at the title once its fade is over, then again after a run of frames on
// the title: "launch_cpu_s" is the first, "frame_cpu_ms" the second per frame. Each iteration is
// one launch; a first launch, outside the measure, leaves the saves every measured one reads.
// KV_BENCH_GAME names another build of the game to measure (the same tree at another commit).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/RunProgram.h"
#include "support/TitleTrace.h"
#include "support/XServer.h"

namespace {

constexpr int FADE_FRAMES = 10;
constexpr int TITLE_FRAMES = 200;
constexpr int WAIT_LIMIT_MS = 60000;

std::string game() {
  const char* other = std::getenv("KV_BENCH_GAME");
  return other && *other ? other : KV_BINARY_DIR "/app/velmarch";
}

// User plus system CPU of the process so far, in seconds (-1 when it cannot be read).
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Sample {
  bool reached = false;
  double launch = 0, perFrame = 0;
};

Sample launch(const kvtest::TempDir& dir, const std::string& display, int n) {
  const std::string trace = dir.file("trace" + std::to_string(n) + ".txt");
  std::filesystem::remove(trace);
  const std::map<std::string, std::string> env = {
      {"DISPLAY", display},     {"KV_HEADLESS", ""},       {"KV_CLOCK", "virtual:1700000000000:33"},
      {"KV_FPS", "0"},          {"KV_TRACE", trace},       {"KV_TRACE_FRAMES", "1"},
      {"KV_SANDBOX", dir.file("sandbox")}, {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"},
      {"KV_INVOKE", "log"},     {"KV_SCRIPT", ""},         {"KV_MAX_FRAMES", ""},
      {"KV_CAPTURE_AT", ""},    {"KV_DISPLAY_SIZE", ""},   {"HOME", dir.path()},
      {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
  };
  Sample s;
  kvtest::runProgram(game(), {}, env, dir.file("out.txt"), [&](pid_t pid) {
    long shown = -1;
    double atTitle = 0;
    for (int waited = 0; waited < WAIT_LIMIT_MS; waited += 2) {
      const kvtest::TitleTrace t = kvtest::readTitleTrace(trace);
      if (shown < 0 && t.titleFrame >= 0 && t.lastFrame >= t.titleFrame + FADE_FRAMES + 3) {
        atTitle = cpuSeconds(pid);
        shown = t.lastFrame;
        s.launch = atTitle;
      }
      if (shown >= 0 && t.lastFrame >= shown + TITLE_FRAMES) {
        s.perFrame = (cpuSeconds(pid) - atTitle) * 1000.0 / static_cast<double>(t.lastFrame - shown);
        s.reached = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGTERM);
  });
  return s;
}

void BM_WindowedTitle(benchmark::State& state) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    state.SkipWithError("no Xvfb");
    return;
  }
  kvtest::XServer x(state.range(0) ? "1280x800x24" : "1280x1280x24");
  if (x.display().empty()) {
    state.SkipWithError("the X server did not start");
    return;
  }
  kvtest::TempDir dir;
  std::filesystem::create_directories(dir.file("sandbox/app/native"));
  std::filesystem::create_directories(dir.file("sandbox/data"));
  std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  if (!launch(dir, x.display(), 0).reached) {
    state.SkipWithError("the title never showed");
    return;
  }
  double launchCpu = 0, frameCpu = 0;
  int n = 0;
  for (auto _ : state) {
    const Sample s = launch(dir, x.display(), ++n);
    if (!s.reached) {
      state.SkipWithError("the title never showed");
      return;
    }
    launchCpu += s.launch;
    frameCpu += s.perFrame;
  }
  state.counters["launch_cpu_s"] = launchCpu / n;
  state.counters["frame_cpu_ms"] = frameCpu / n;
}
BENCHMARK(BM_WindowedTitle)->ArgName("smaller_screen")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
