// The program in a real X window (the test command's Xvfb), driven with xdotool: the pointer is
// touch contact 0, keys are the keyboard, F1/F2 the menu gesture and back, unmapping and mapping
// the window pause and resume it, closing it exits.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

// This program links no image decoder: the captures are read with one of its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "support/CapturedFrame.h"
#include "support/RunProgram.h"

namespace {

const std::string SHELL = std::string(KV_BINARY_DIR) + "/app/kvshell";

std::string readAll(const std::string& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs xdotool with the arguments; true when it succeeded. Its output goes to `out`.
bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) {
  kvtest::TempDir dir;
  kvtest::RunResult r = kvtest::runProgram("/usr/bin/xdotool", args, {}, dir.file("out.txt"));
  if (out) *out = r.out;
  return r.exitCode == 0;
}

// Waits (bounded) until the file holds the text.
bool waitFor(const std::string& file, const std::string& text, int ms = 20000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (readAll(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// What a window manager sends when the user closes a window.
bool sendDeleteWindow(unsigned long window) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const Status ok = XSendEvent(x, window, False, NoEventMask, &e);
  XCloseDisplay(x);
  return ok != 0;
}

// The shell's settings for a run in a real window: pace, frame limit and captures as given.
std::map<std::string, std::string> shellEnv(const kvtest::TempDir& dir, const char* fps, const char* maxFrames,
                                            const char* captureAt = "") {
  return {{"KV_HEADLESS", ""},         {"KV_SCRIPT", ""},           {"KV_SHELL_LOG", "1"},
          {"KV_SANDBOX", dir.file("sb")}, {"KV_OUT_DIR", dir.path()}, {"KV_CAPTURE_AT", captureAt},
          {"HOME", dir.path()},        {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
          {"ASAN_OPTIONS", kvtest::childSanitizerOptions()}, {"KV_FPS", fps}, {"KV_MAX_FRAMES", maxFrames}};
}

// The window's size on the screen and its pixels (0xRRGGBB, rows top first), read at once;
// 0 x 0 when unknown.
struct WindowLook {
  int w = 0, h = 0;
  std::vector<unsigned long> px;
  unsigned long at(int x, int y) const { return px.at(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)); }
};
WindowLook look(const std::string& window) {
  WindowLook l;
  if (Display* d = XOpenDisplay(nullptr)) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, std::stoul(window), &a)) {
      if (XImage* image = XGetImage(d, std::stoul(window), 0, 0, static_cast<unsigned>(a.width),
                                    static_cast<unsigned>(a.height), AllPlanes, ZPixmap)) {
        l.w = a.width;
        l.h = a.height;
        for (int y = 0; y < l.h; ++y) {
          for (int x = 0; x < l.w; ++x) l.px.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        }
        XDestroyImage(image);
      }
    }
    XCloseDisplay(d);
  }
  return l;
}

// Once the program has resumed: the id of its window, or empty.
std::string shellWindow(const std::string& out, pid_t pid) {
  std::string window;
  if (!waitFor(out, "red resume") || !xdotool({"search", "--sync", "--pid", std::to_string(pid)}, &window)) return "";
  return window.substr(0, window.find('\n'));
}

class XWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY is not set)";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  }
  kvtest::TempDir dir;
};

TEST_F(XWindowTest, PointerKeysPauseAndCloseThroughX) {
  const std::string out = dir.file("out.txt");
  kvtest::RunResult r = kvtest::runProgram(SHELL, {}, shellEnv(dir, "60", "3000", "3"), out, [&](pid_t pid) {
    const std::string window = shellWindow(out, pid);
    ASSERT_FALSE(window.empty()) << readAll(out);
    // A press and release of the left button at window pixel (100, 200): canvas (50, 100) in a
    // window of the display's size (half the display's pixel in a window scaled to the screen).
    const WindowLook size = look(window);
    ASSERT_GT(size.w, 0);
    const std::string at = std::to_string(100 * 600 / size.w / 2) + " " + std::to_string(200 * 1024 / size.h / 2);
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "100", "200"}));
    ASSERT_TRUE(xdotool({"mousedown", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchDown " + at)) << readAll(out);
    ASSERT_TRUE(xdotool({"mouseup", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchUp " + at)) << readAll(out);
    // Keys: a character, then F1 (the menu gesture).
    ASSERT_TRUE(xdotool({"key", "--window", window, "x"}));
    EXPECT_TRUE(waitFor(out, "red keyReleased 65656")) << readAll(out);
    ASSERT_TRUE(xdotool({"key", "--window", window, "F1"}));
    EXPECT_TRUE(waitFor(out, "red keyReleased 1")) << readAll(out);
    // Unmapped: paused; mapped again: resumed.
    ASSERT_TRUE(xdotool({"windowunmap", "--sync", window}));
    EXPECT_TRUE(waitFor(out, "red pause")) << readAll(out);
    ASSERT_TRUE(xdotool({"windowmap", "--sync", window}));
    std::string text;
    for (int i = 0; i < 1000; ++i) {
      text = readAll(out);
      if (text.rfind("red resume") > text.find("red pause") && text.rfind("red resume") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(text.rfind("red resume"), text.find("red pause")) << text;
    // Closing the window is the navigator's exit.
    ASSERT_TRUE(sendDeleteWindow(std::stoul(window)));
  });
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(" exit"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir.file("frame-00003.png"))) << "capture from the window surface";
}

bool shellRed(unsigned long p) { return ((p >> 16) & 0xFF) >= 0x70 && (p & 0xFFFF) == 0; }

// A window made another size after it is shown (resized, or forced by a window manager) shows the
// whole display fitted inside it, with black bars and nothing else around it, and pointer
// positions go back through the fitted picture: 900 x 700 shows it 410 x 700 from x 245.
TEST_F(XWindowTest, AWindowOfAnotherSizeShowsTheWholeDisplayFittedWithBlackBars) {
  const std::string out = dir.file("out.txt");
  kvtest::RunResult r = kvtest::runProgram(SHELL, {}, shellEnv(dir, "30", "3000"), out, [&](pid_t pid) {
    const std::string window = shellWindow(out, pid);
    ASSERT_FALSE(window.empty()) << readAll(out);
    ASSERT_TRUE(xdotool({"windowsize", "--sync", window, "900", "700"}));
    struct Probe {
      int x, y;
      bool red;
    };
    const Probe probes[] = {{100, 350, false}, {243, 10, false}, {657, 690, false}, {800, 350, false}, {899, 0, false},
                            {248, 0, true},    {450, 0, true},   {651, 699, true},  {450, 350, true}};
    auto holds = [&](const WindowLook& l, const Probe& p) { return p.red ? shellRed(l.at(p.x, p.y)) : l.at(p.x, p.y) == 0; };
    // The frames after the resize show it (bounded: a loaded machine draws slowly).
    WindowLook seen;
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = look(window);
      if (seen.w == 900 && seen.h == 700 &&
          std::all_of(std::begin(probes), std::end(probes), [&](const Probe& p) { return holds(seen, p); })) {
        break;
      }
    }
    ASSERT_EQ(seen.w, 900);
    ASSERT_EQ(seen.h, 700);
    for (const Probe& p : probes) EXPECT_TRUE(holds(seen, p)) << p.x << ", " << p.y << ": " << std::hex << seen.at(p.x, p.y);
    // Window (450, 350) is display pixel (300, 512): canvas (150, 256).
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "450", "350"}));
    ASSERT_TRUE(xdotool({"mousedown", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchDown 150 256")) << readAll(out);
    ASSERT_TRUE(xdotool({"mouseup", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchUp 150 256")) << readAll(out);
    ASSERT_TRUE(sendDeleteWindow(std::stoul(window)));
  });
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

// Keys tapped by a tool land between two frames of a slow program: an arrow still gives its
// press and release, and Escape, back on the only screen, still ends the program.
TEST_F(XWindowTest, KeysTappedBetweenFramesStillArrive) {
  const std::string out = dir.file("out.txt");
  kvtest::RunResult r = kvtest::runProgram(SHELL, {}, shellEnv(dir, "4", "120"), out, [&](pid_t pid) {
    const std::string window = shellWindow(out, pid);
    ASSERT_FALSE(window.empty()) << readAll(out);
    ASSERT_TRUE(xdotool({"key", "--window", window, "Up"}));
    EXPECT_TRUE(waitFor(out, "red keyReleased 3")) << readAll(out);
    EXPECT_NE(readAll(out).find("red keyPressed 3"), std::string::npos);
    ASSERT_TRUE(xdotool({"key", "--window", window, "Escape"}));
    EXPECT_TRUE(waitFor(out, " exit")) << readAll(out);
  });
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(" exit"), std::string::npos) << r.out;
}

// An X server of its own with a screen smaller than the simulated display: the window is scaled
// down to fit, keeping its shape; it shows the frame, and pointer positions come back in the
// display's pixels, so the program's canvas does not change.
TEST(ScaledWindowTest, AWindowLargerThanTheScreenIsScaledToFit) {
  if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool";
  int n = 200;
  while (n < 260 && (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
                     access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)) {
    ++n;
  }
  const std::string display = ":" + std::to_string(n);
  kvtest::TempDir dir;
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", "500x700x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const char* was = std::getenv("DISPLAY");
  const std::string previous = was ? was : "";
  setenv("DISPLAY", display.c_str(), 1);
  const std::string out = dir.file("out.txt");
  std::map<std::string, std::string> env = shellEnv(dir, "30", "3000", "3");
  env["KV_AUDIO"] = "none";
  unsigned long shownColour = 0;
  // The terminal's lines too (stderr joins stdout).
  kvtest::RunResult r = kvtest::runProgram("/bin/sh", {"-c", "exec \"$0\" 2>&1", SHELL}, env, out, [&](pid_t pid) {
    const std::string window = shellWindow(out, pid);
    ASSERT_FALSE(window.empty()) << readAll(out);
    std::string geometry;
    ASSERT_TRUE(xdotool({"getwindowgeometry", window}, &geometry));
    // 600 x 1024 into 500 x (700 less a strip for the panels): 636 high, 372 wide.
    EXPECT_NE(geometry.find("Geometry: 372x636"), std::string::npos) << geometry;
    // Window pixel (100, 200) is display pixel (161, 322): canvas (80, 161), half the display.
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "100", "200"}));
    ASSERT_TRUE(xdotool({"mousedown", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchDown 80 161")) << readAll(out);
    ASSERT_TRUE(xdotool({"mouseup", "--window", window, "1"}));
    EXPECT_TRUE(waitFor(out, "red touchUp 80 161")) << readAll(out);
    // The frame is in the window: the red screen, away from the square under the pointer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (Display* x = XOpenDisplay(nullptr)) {
      if (XImage* image = XGetImage(x, std::stoul(window), 300, 500, 1, 1, AllPlanes, ZPixmap)) {
        shownColour = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
      }
      XCloseDisplay(x);
    }
    ASSERT_TRUE(sendDeleteWindow(std::stoul(window)));
  });
  setenv("DISPLAY", previous.c_str(), 1);
  if (previous.empty()) unsetenv("DISPLAY");
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_GE((shownColour >> 16) & 0xFF, 0x70u) << std::hex << shownColour;
  EXPECT_EQ(shownColour & 0xFFFF, 0u) << std::hex << shownColour;
  // The terminal names the window's own size; a capture is the display's full size.
  EXPECT_NE(r.out.find("the 600x1024 window is larger than the 500x700 screen: it is scaled down to 372x636"),
            std::string::npos) << r.out;
  const kvtest::Frame frame = kvtest::loadFrame(dir.file("frame-00003.png"));
  EXPECT_EQ(frame.w, 600);
  EXPECT_EQ(frame.h, 1024);
  if (frame.w == 600 && frame.h == 1024) {
    EXPECT_TRUE(shellRed(frame.at(300, 900))) << std::hex << frame.at(300, 900);
    EXPECT_TRUE(shellRed(frame.at(599, 0))) << std::hex << frame.at(599, 0);
  }
}

}  // namespace
