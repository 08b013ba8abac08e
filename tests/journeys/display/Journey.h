#pragma once
// A player's journey through the game in a real X window (on an X server of its own): the executable is started with the
// virtual clock and a trace that counts frames; the pointer and keys go through the X server
// (xdotool), each step waits on the trace (a screen entered, frames gone by), frames are read
// back from the window and probed by colour, and the save slots are compared byte for byte.
//
// A journey is a list of steps:
//   see(name)           the next screen entered is `name`; waits until its fade-in is over
//                       (the trace's "shown" line)
//   tap(x, y)           press and release of the left button at window pixel (x, y), each
//                       awaited on the trace
//   key(name)           an X key name (Escape, Return, ...), pressed and released
//   frames(n)           n frames go by
//   probe(x, y, test)   the window's pixel at (x, y) passes the test
//   area(x, y, w, h, test, n)   at least n pixels of that area pass it; none(...) no pixel does
//   until(probe)        waits until the probe passes (what the network brings comes in its time)
//   shot(file)          the window as a PNG file in the run's folder (and in KV_SHOTS_DIR if set)
//   quits()             the program ends by itself, with status 0
//   outside(command)    another client acts on the window: `xdotool <command> <window>`
//   traced(kind)        the next trace line of the kind (after the last one awaited) has come
//   act(f)              f(player) drives the program as the trace goes (a stage played move by
//                       move): it awaits trace lines and runs steps through the player
// A journey that does not end by itself is asked to exit (SIGTERM, which saves) after its steps.
//
// Positions are the display's pixels (600 x 1024). On an X screen smaller than the window (the
// player's screen given, or KV_JOURNEY_SCREEN=WxH for every journey) the window is made smaller
// and shows the display scaled: taps go to the window pixel over the display's, and probes read
// the window scaled back to the display's size.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CapturedFrame.h"
#include "support/RunProgram.h"
#include "journeys/Saves.h"
#include "support/SolidPng.h"
#include "support/XServer.h"

namespace journey {

using Pixel = std::function<bool(uint32_t)>;
class Player;

// The fade between two screens lasts this many frames; input before its end is dropped.
constexpr int FADE_FRAMES = 10;
// No wait of a step lasts longer (the sanitizer build runs the game several times slower), and
// no launch's steps take longer in all.
constexpr int STEP_TIMEOUT_MS = 30000;
constexpr int LAUNCH_TIMEOUT_MS = 120000;

struct Step {
  enum Kind { See, Tap, Key, Frames, Probe, Until, Changes, Shot, Quits, Act, Outside } kind;
  std::string text;
  int x = 0, y = 0;
  Pixel test;
  std::string what;  // the probe's meaning, for its failure message
  int w = 1, h = 1, atLeast = 1, atMost = -1;  // a probe's area and how many of its pixels may pass
  std::function<void(Player&)> act;
};

inline Step step(Step::Kind kind, const std::string& text = "", int x = 0, int y = 0) {
  Step s{kind, text, x, y, nullptr, "", 1, 1, 1, -1, nullptr};
  return s;
}
inline Step see(const std::string& screen) { return step(Step::See, screen); }
inline Step tap(int x, int y) { return step(Step::Tap, "", x, y); }
inline Step key(const std::string& name) { return step(Step::Key, name); }
inline Step frames(int n) { return step(Step::Frames, "", n); }
inline Step probe(int x, int y, Pixel test, const std::string& what) {
  Step s = step(Step::Probe, "", x, y);
  s.test = std::move(test);
  s.what = what;
  return s;
}
// At least `atLeast` pixels of the w x h area at (x, y) pass the test.
inline Step area(int x, int y, int w, int h, Pixel test, int atLeast, const std::string& what) {
  Step s = probe(x, y, std::move(test), what);
  s.w = w;
  s.h = h;
  s.atLeast = atLeast;
  return s;
}
// No pixel of the area passes the test.
inline Step none(int x, int y, int w, int h, Pixel test, const std::string& what) {
  Step s = area(x, y, w, h, std::move(test), 0, what);
  s.atMost = 0;
  return s;
}
// Waits (bounded) until the probe passes: for what comes over the network, in its own time.
inline Step until(Step probe) {
  probe.kind = Step::Until;
  return probe;
}
// The area's pixels differ after n frames (something moves there).
inline Step changes(int x, int y, int w, int h, int n, const std::string& what) {
  Step s = step(Step::Changes, "", x, y);
  s.w = w;
  s.h = h;
  s.atLeast = n;
  s.what = what;
  return s;
}
inline Step shot(const std::string& file) { return step(Step::Shot, file); }
inline Step act(std::function<void(Player&)> f) {
  Step s = step(Step::Act);
  s.act = std::move(f);
  return s;
}
inline Step quits() { return step(Step::Quits); }
inline Step outside(const std::string& command) { return step(Step::Outside, command); }

// Colour tests.
inline Pixel exactly(uint32_t rgb) {
  return [rgb](uint32_t p) { return p == rgb; };
}
inline Pixel near(uint32_t rgb, int tolerance = 24) {
  return [rgb, tolerance](uint32_t p) {
    for (int s = 0; s < 24; s += 8) {
      const int d = static_cast<int>((p >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF);
      if (d > tolerance || d < -tolerance) return false;
    }
    return true;
  };
}
inline Pixel differs(uint32_t rgb) {
  return [rgb](uint32_t p) { return p != rgb; };
}

// The trace the program writes: "<frame> <kind> <details>" lines, read as they come.
class Trace {
 public:
  struct Line {
    long frame;
    std::string kind, details;
  };
  explicit Trace(std::string path) : path_(std::move(path)) {}

  void read() {
    std::ifstream in(path_);
    in.seekg(static_cast<std::streamoff>(offset_));
    for (std::string l; in.good() && std::getline(in, l);) {
      if (in.eof()) break;  // a line still being written
      offset_ += l.size() + 1;
      std::istringstream words(l);
      Line line;
      words >> line.frame >> line.kind;
      std::getline(words, line.details);
      if (!line.details.empty() && line.details[0] == ' ') line.details.erase(0, 1);
      if (line.kind == "frame") {
        lastFrame_ = line.frame;
      } else {
        lines_.push_back(line);
      }
    }
  }
  long lastFrame() const { return lastFrame_; }
  std::vector<Line> of(const std::string& kind) const {
    std::vector<Line> found;
    for (const Line& l : lines_) {
      if (l.kind == kind) found.push_back(l);
    }
    return found;
  }
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> screens() const {
    std::vector<std::string> names;
    for (const Line& l : of("screen")) names.push_back(l.details);
    return names;
  }

 private:
  std::string path_;
  size_t offset_ = 0;
  long lastFrame_ = -1;
  std::vector<Line> lines_;
};

// Runs a tool (xdotool) to its end; true when it succeeded.
inline bool tool(const std::string& display, const std::vector<std::string>& args, std::string* out = nullptr) {
  kvtest::TempDir dir;
  const kvtest::RunResult r =
      kvtest::runProgram(args[0], {args.begin() + 1, args.end()}, {{"DISPLAY", display}}, dir.file("out.txt"));
  if (out) *out = r.out;
  return r.exitCode == 0;
}

// The display's size, which the journeys' positions are in.
constexpr int DISPLAY_W = 600, DISPLAY_H = 1024;

// The window's pixels as the X server holds them.
inline kvtest::Frame grabWindow(const std::string& display, unsigned long window) {
  kvtest::Frame f;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return f;
  XWindowAttributes a;
  if (XGetWindowAttributes(x, window, &a)) {
    if (XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                  AllPlanes, ZPixmap)) {
      f.w = a.width;
      f.h = a.height;
      f.px.reserve(static_cast<size_t>(f.w) * static_cast<size_t>(f.h));
      for (int y = 0; y < f.h; ++y) {
        for (int xx = 0; xx < f.w; ++xx) f.px.push_back(static_cast<uint32_t>(XGetPixel(image, xx, y)) & 0xFFFFFFu);
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(x);
  return f;
}

// The window as the display's pixels: each display pixel reads the window pixel over its centre
// (the window shows the display whole, as it does when made for it).
inline kvtest::Frame grab(const std::string& display, unsigned long window) {
  kvtest::Frame f = grabWindow(display, window);
  if (f.w == 0 || (f.w == DISPLAY_W && f.h == DISPLAY_H)) return f;
  kvtest::Frame scaled;
  scaled.w = DISPLAY_W;
  scaled.h = DISPLAY_H;
  scaled.px.reserve(static_cast<size_t>(DISPLAY_W) * DISPLAY_H);
  for (int y = 0; y < DISPLAY_H; ++y) {
    for (int x = 0; x < DISPLAY_W; ++x) scaled.px.push_back(f.at((2 * x + 1) * f.w / (2 * DISPLAY_W), (2 * y + 1) * f.h / (2 * DISPLAY_H)));
  }
  return scaled;
}

inline bool writePng(const kvtest::Frame& f, const std::string& path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(f.px.size() * 3);
  for (uint32_t p : f.px) rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
  return stbi_write_png(path.c_str(), f.w, f.h, 3, rgb.data(), f.w * 3) != 0;
}

// The X screen of the journeys: one that holds the window, unless KV_JOURNEY_SCREEN says otherwise.
inline std::string journeyScreen() {
  const char* s = std::getenv("KV_JOURNEY_SCREEN");
  return s && *s ? s : "1280x1280";
}

// One player's folder (the sandbox, its saves and settings) for one or more launches, on an X
// screen of the given size.
class Player {
 public:
  explicit Player(const std::string& screen = journeyScreen()) : x_(screen + "x24") {
    std::filesystem::create_directories(dir.file("sandbox/app/native"));
    std::filesystem::create_directories(dir.file("sandbox/data"));
    std::filesystem::create_directory_symlink(KV_BINARY_DIR "/app/native/assets", dir.file("sandbox/app/native/assets"));
  }

  // False when there is no X server to play on.
  bool ready() const { return !x_.display().empty(); }

  Bytes slot(int n) const {
    std::ifstream in(dir.file("sandbox/data/save" + std::to_string(n)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void putSettings(const std::string& text) const { dir.write("sandbox/data/settings", text); }

  // Starts the game in a window, plays the steps, and waits for its end. The trace of the run
  // stays readable afterwards through trace().
  kvtest::RunResult play(const std::vector<Step>& steps, const std::map<std::string, std::string>& extra = {}) {
    ++launches_;
    const std::string tracePath = dir.file("trace" + std::to_string(launches_) + ".txt");
    trace_ = std::make_unique<Trace>(tracePath);
    std::map<std::string, std::string> env = {
        {"DISPLAY", x_.display()},
        {"KV_HEADLESS", ""},
        {"KV_SCRIPT", ""},
        {"KV_INPUT", ""},
        {"KV_CLOCK", "virtual:1700000000000:33"},
        {"KV_FPS", "120"},
        {"KV_TRACE", tracePath},
        {"KV_TRACE_FRAMES", "1"},
        // The same draws each run: the computer answers a journey's moves the same way.
        {"KV_RANDOM_SEED", "1"},
        {"KV_OUT_DIR", dir.path()},
        {"KV_SANDBOX", dir.file("sandbox")},
        {"KV_AUDIO", "none"},
        {"KV_NET_GUARD", "1"},
        {"KV_INVOKE", "log"},
        {"KV_DISPLAY_SIZE", ""},
        {"KV_FAIL", ""},
        {"KV_MAX_FRAMES", ""},
        {"HOME", dir.path()},
        {"XDG_CACHE_HOME", dir.path()},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        {"ASAN_OPTIONS", kvtest::childSanitizerOptions()},
    };
    for (const auto& [k, v] : extra) env[k] = v;
    kvtest::RunResult r = kvtest::runProgram(KV_BINARY_DIR "/app/velmarch", {}, env, dir.file("out" + std::to_string(launches_) + ".txt"),
                                             [&](pid_t pid) { walk(pid, steps); });
    if (::testing::Test::HasFailure()) {
      // What the program traced last, frames left out, says where the journey went astray.
      trace_->read();
      const auto& all = trace_->lines();
      std::string tail;
      for (size_t i = all.size() > 40 ? all.size() - 40 : 0; i < all.size(); ++i) {
        tail += std::to_string(all[i].frame) + " " + all[i].kind + " " + all[i].details + "\n";
      }
      std::printf("the trace's last lines (launch %d):\n%s", launches_, tail.c_str());
    }
    return r;
  }

  const Trace& trace() const { return *trace_; }
  kvtest::TempDir dir;

  // For act(): the next trace line of one of the kinds after the last one awaited (or after the
  // point rewind() set), waiting for it (bounded); a failure and an empty line when none comes.
  Trace::Line await(const std::set<std::string>& kinds) {
    Trace::Line found{-1, "", ""};
    const bool came = waitUntil([&] {
      const auto& all = trace_->lines();
      for (; cursor_ < all.size(); ++cursor_) {
        if (kinds.count(all[cursor_].kind)) {
          found = all[cursor_++];
          return true;
        }
      }
      return false;
    }, pid_);
    if (!came) {
      std::string names;
      for (const std::string& k : kinds) names += " " + k;
      ADD_FAILURE() << "no trace line of" << names << " came";
    }
    return found;
  }
  // For act(): the next await() starts at the last line of the kind traced so far.
  void rewind(const std::string& kind) {
    trace_->read();
    const auto& all = trace_->lines();
    for (size_t i = all.size(); i-- > cursor_;) {
      if (all[i].kind == kind) {
        cursor_ = i;
        return;
      }
    }
  }
  // For act(): waits until the frame has begun.
  void untilFrame(long frame) {
    EXPECT_TRUE(waitUntil([&] { return trace_->lastFrame() >= frame; }, pid_)) << "frame " << frame << " never came";
  }
  // Runs one step; false once the journey has failed and should stop.
  bool run(const Step& s, bool last = false) {
    SCOPED_TRACE(s.text);
    runStep(s, last);
    return !::testing::Test::HasFailure();
  }

 private:
  // Waits (bounded) until the condition holds, reading the trace as it grows.
  bool waitUntil(const std::function<bool()>& done, pid_t pid) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    const int limit = static_cast<int>(std::max<long long>(0, std::min<long long>(STEP_TIMEOUT_MS, left)));
    for (int waited = 0; waited < limit; waited += 5) {
      trace_->read();
      if (done()) return true;
      if (ended(pid)) {
        trace_->read();
        return done();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool waitFrames(int n, pid_t pid) {
    trace_->read();
    const long until = trace_->lastFrame() + n;
    return waitUntil([&] { return trace_->lastFrame() >= until; }, pid);
  }
  // True once the program has exited (it is not reaped here).
  static bool ended(pid_t pid) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }
  std::string xdotool() const { return "/usr/bin/xdotool"; }
  // How many touches or keys of the kind ("down", "up", "key") the program has taken.
  size_t inputs(const std::string& kind) const {
    size_t n = 0;
    for (const Trace::Line& l : trace_->of("input")) n += l.details.rfind(kind + " ", 0) == 0;
    return n;
  }
  // How many pixels of the probe's area pass its test.
  static int passing(const kvtest::Frame& f, const Step& s) {
    int passed = 0;
    for (int y = s.y; y < s.y + s.h; ++y) {
      for (int x = s.x; x < s.x + s.w; ++x) passed += s.test(f.at(x, y));
    }
    return passed;
  }
  static std::vector<uint32_t> pixelsOf(const kvtest::Frame& f, const Step& s) {
    std::vector<uint32_t> px;
    for (int y = s.y; y < s.y + s.h && y < f.h; ++y) {
      for (int x = s.x; x < s.x + s.w && x < f.w; ++x) px.push_back(f.at(x, y));
    }
    return px;
  }

  void walk(pid_t pid, const std::vector<Step>& steps) {
    pid_ = pid;
    cursor_ = 0;
    screensSeen_ = 0;
    quit_ = false;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(LAUNCH_TIMEOUT_MS);
    // The window exists before the first frame.
    ASSERT_TRUE(waitFrames(1, pid)) << "no frame";
    ASSERT_TRUE(waitUntil([&] {
      std::string out;
      if (!tool(x_.display(), {xdotool(), "search", "--pid", std::to_string(pid)}, &out) || out.empty()) return false;
      window_ = out.substr(0, out.find('\n'));
      return true;
    }, pid)) << "no window";
    id_ = std::stoul(window_);
    size_ = grabWindow(x_.display(), id_);
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const bool beforeQuit = i + 1 < steps.size() && steps[i + 1].kind == Step::Quits;
      if (!run(steps[i], beforeQuit)) break;
    }
    trace_->read();
    if (!quit_ || !ended(pid)) {
      // SIGTERM is the program's exit; a program stuck past that is killed.
      if (!ended(pid)) kill(pid, SIGTERM);
      deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_TIMEOUT_MS);
      if (!waitUntil([&] { return ended(pid); }, pid)) kill(pid, SIGKILL);
    }
  }

  // One step; `beforeQuit`: a key that ends the program is not awaited on the trace.
  void runStep(const Step& s, bool beforeQuit) {
    const pid_t pid = pid_;
    const std::string& window = window_;
    switch (s.kind) {
      case Step::See: {
        const size_t n = ++screensSeen_;
        ASSERT_TRUE(waitUntil([&] { return trace_->of("screen").size() >= n; }, pid)) << "no screen " << s.text;
        const Trace::Line entered = trace_->of("screen")[n - 1];
        ASSERT_EQ(entered.details, s.text);
        // Its fade-in over: from the next frame on, it takes input.
        ASSERT_TRUE(waitUntil([&] {
          for (const Trace::Line& l : trace_->of("shown")) {
            if (l.frame >= entered.frame) return trace_->lastFrame() > l.frame;
          }
          return false;
        }, pid)) << s.text << " never finished fading in";
        break;
      }
      case Step::Tap: {
        // Each half of the tap waits until the program has taken it, so press and release land
        // in frames of their own however slow the X server is.
        const size_t downs = inputs("down"), ups = inputs("up");
        // The first window pixel that the program maps to the display's pixel (it rounds down).
        const int wx = (s.x * std::max(size_.w, 1) + DISPLAY_W - 1) / DISPLAY_W;
        const int wy = (s.y * std::max(size_.h, 1) + DISPLAY_H - 1) / DISPLAY_H;
        ASSERT_TRUE(tool(x_.display(), {xdotool(), "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)}));
        ASSERT_TRUE(tool(x_.display(), {xdotool(), "mousedown", "--window", window, "1"}));
        ASSERT_TRUE(waitUntil([&] { return inputs("down") > downs; }, pid)) << "the press never arrived";
        ASSERT_TRUE(waitFrames(2, pid));
        ASSERT_TRUE(tool(x_.display(), {xdotool(), "mouseup", "--window", window, "1"}));
        ASSERT_TRUE(waitUntil([&] { return inputs("up") > ups; }, pid)) << "the release never arrived";
        ASSERT_TRUE(waitFrames(2, pid));
        break;
      }
      case Step::Key: {
        const size_t keys = inputs("key");
        ASSERT_TRUE(tool(x_.display(), {xdotool(), "key", "--window", window, s.text}));
        if (!beforeQuit) {
          ASSERT_TRUE(waitUntil([&] { return inputs("key") >= keys + 2; }, pid)) << "the key never arrived";
          ASSERT_TRUE(waitFrames(2, pid));
        }
        break;
      }
      case Step::Frames: ASSERT_TRUE(waitFrames(s.x, pid)); break;
      case Step::Probe: {
        const kvtest::Frame f = grab(x_.display(), id_);
        ASSERT_GE(f.w, s.x + s.w);
        ASSERT_GE(f.h, s.y + s.h);
        const int passed = passing(f, s);
        EXPECT_GE(passed, s.atLeast) << s.what << " at (" << s.x << ", " << s.y << ") " << s.w << " x " << s.h
                                     << ", first pixel " << std::hex << f.at(s.x, s.y);
        if (s.atMost >= 0) {
          EXPECT_LE(passed, s.atMost) << s.what;
        }
        break;
      }
      case Step::Until: {
        const bool shown = waitUntil([&] {
          const kvtest::Frame f = grab(x_.display(), id_);
          return f.w >= s.x + s.w && f.h >= s.y + s.h && passing(f, s) >= s.atLeast;
        }, pid);
        EXPECT_TRUE(shown) << s.what << " never showed";
        break;
      }
      case Step::Changes: {
        const std::vector<uint32_t> before = pixelsOf(grab(x_.display(), id_), s);
        ASSERT_TRUE(waitFrames(s.atLeast, pid));
        const std::vector<uint32_t> after = pixelsOf(grab(x_.display(), id_), s);
        ASSERT_EQ(before.size(), static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
        EXPECT_NE(before, after) << s.what << " does not move";
        break;
      }
      case Step::Shot: {
        const kvtest::Frame f = grab(x_.display(), id_);
        ASSERT_GT(f.w, 0);
        EXPECT_TRUE(writePng(f, dir.file(s.text)));
        // The README's pictures come from these runs.
        std::filesystem::create_directories(KV_BINARY_DIR "/screenshots");
        EXPECT_TRUE(writePng(f, KV_BINARY_DIR "/screenshots/" + s.text));
        if (const char* shots = std::getenv("KV_SHOTS_DIR"); shots && *shots) {
          EXPECT_TRUE(writePng(f, std::string(shots) + "/" + s.text));
        }
        break;
      }
      case Step::Quits:
        EXPECT_TRUE(waitUntil([&] { return ended(pid); }, pid)) << "the program did not end";
        quit_ = true;
        break;
      case Step::Act: s.act(*this); break;
      case Step::Outside: ASSERT_TRUE(tool(x_.display(), {xdotool(), s.text, window})); break;
    }
  }

  kvtest::XServer x_;
  std::chrono::steady_clock::time_point deadline_;
  int launches_ = 0;
  std::unique_ptr<Trace> trace_;
  pid_t pid_ = -1;
  std::string window_;
  unsigned long id_ = 0;
  kvtest::Frame size_;  // the window as it first showed (its size is what taps use)
  size_t screensSeen_ = 0, cursor_ = 0;
  bool quit_ = false;
};

inline Step traced(const std::string& kind) {
  Step s = act([kind](Player& p) { p.await({kind}); });
  s.text = kind;
  return s;
}

}  // namespace journey
