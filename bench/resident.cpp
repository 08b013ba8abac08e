// The game's memory on the title: the real program is started off screen (Mesa's pbuffer, no
// window) or in a window on the X server DISPLAY names, in a sandbox of the shipped content, unpaced on the virtual clock, and once the title
// is in and its fade over, its resident set (VmRSS) and peak (VmHWM) are read from /proc; then
// it is asked to exit. The time is from the start to that moment. A first launch, outside the
// measure, leaves the saves every measured launch reads.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/RunProgram.h"
#include "support/TitleTrace.h"

namespace {

constexpr int FADE_FRAMES = 10;
constexpr int WAIT_LIMIT_MS = 60000;

// A value of /proc/PID/status in kB, or -1.
long statusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

struct Sample {
  bool reached = false;
  long rssKb = -1, hwmKb = -1;
  double seconds = 0;
};

// Launches the game, waits for the title and samples its memory.
Sample launch(const kvtest::TempDir& dir, int n, bool window) {
  const std::string trace = dir.file("trace" + std::to_string(n) + ".txt");
  std::filesystem::remove(trace);
  const std::map<std::string, std::string> env = {
      {"KV_HEADLESS", window ? "" : "1"},     {"KV_CLOCK", "virtual:1700000000000:33"}, {"KV_FPS", "0"},
      {"KV_TRACE", trace},      {"KV_TRACE_FRAMES", "1"},                  {"KV_SANDBOX", dir.file("sandbox")},
      {"KV_AUDIO", "none"},     {"KV_NET_GUARD", "1"},                     {"KV_INVOKE", "log"},
      {"KV_SCRIPT", ""},        {"KV_MAX_FRAMES", ""},                     {"HOME", dir.path()},
      {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
  };
  Sample s;
  const auto start = std::chrono::steady_clock::now();
  kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out.txt"), [&](pid_t pid) {
    for (int waited = 0; waited < WAIT_LIMIT_MS; waited += 2) {
      const kvtest::TitleTrace t = kvtest::readTitleTrace(trace);
      if (t.titleFrame >= 0 && t.lastFrame >= t.titleFrame + FADE_FRAMES + 3) {
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        s.rssKb = statusKb(pid, "VmRSS");
        s.hwmKb = statusKb(pid, "VmHWM");
        s.reached = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGTERM);  // the program's exit, which saves
  });
  return s;
}

void BM_ResidentOnTheTitle(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  const char* display = std::getenv("DISPLAY");
  if (window && (!display || !*display)) {
    state.SkipWithError("no X server: DISPLAY is not set");
    return;
  }
  kvtest::TempDir dir;
  std::filesystem::create_directories(dir.file("sandbox/app/native"));
  std::filesystem::create_directories(dir.file("sandbox/data"));
  std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  if (!launch(dir, 0, window).reached) {
    state.SkipWithError("the program did not reach the title");
    return;
  }
  Sample last;
  int n = 0;
  for (auto _ : state) {
    last = launch(dir, ++n, window);
    if (!last.reached) {
      state.SkipWithError("the program did not reach the title");
      return;
    }
    state.SetIterationTime(last.seconds);
  }
  state.counters["VmRSS_MiB"] = static_cast<double>(last.rssKb) / 1024.0;
  state.counters["VmHWM_MiB"] = static_cast<double>(last.hwmKb) / 1024.0;
}
BENCHMARK(BM_ResidentOnTheTitle)->ArgName("window")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
