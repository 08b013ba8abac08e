// Each executable's window carries its own name: the title and the class a desktop shows.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/RunProgram.h"

namespace {

// The output of a command, bounded in time.
std::string output(const std::string& command) {
  std::string out;
  // The command goes through a shell, with its error output dropped. A failure to start, an error
  // or a timeout yields whatever was printed so far, often an empty string, so callers must handle
  // empty text.
  if (FILE* p = popen(("timeout 30 " + command + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Starts each program on the X display, asks xdotool and xprop about its window while it runs,
// then ends it and compares what they said.
TEST(ProgramWindow, EachProgramsWindowIsNamedAfterIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY is not set)";
  if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xprop", X_OK) != 0) GTEST_SKIP() << "no xdotool or xprop";
  struct Case {
    const char* program;
    const char* title;
    // WM_CLASS holds two strings, the instance name and the class name, and xprop prints them
    // quoted with a comma between.
    const char* windowClass;
  } cases[] = {
      {"kvshell", "kvshell", "\"kvshell\", \"kvshell\""},
      {"velmarch", "Velmarch", "\"velmarch\", \"Velmarch\""},
  };
  for (const Case& c : cases) {
    kvtest::TempDir dir;
    std::string title, windowClass;
    // At 60 frames a second, 3000 frames last about 50 seconds. That outlasts the 30-second limit
    // on the window search, yet still ends the program if the signal does not.
    kvtest::runProgram(std::string(KV_BINARY_DIR) + "/app/" + c.program, {},
                       {{"KV_HEADLESS", ""}, {"KV_SCRIPT", ""}, {"KV_SANDBOX", dir.file("sb")},
                        {"KV_MAX_FRAMES", "3000"}, {"KV_FPS", "60"}, {"KV_AUDIO", "none"}, {"KV_NET_GUARD", "1"},
                        {"HOME", dir.path()}, {"XDG_CACHE_HOME", dir.path()}, {"MESA_SHADER_CACHE_DISABLE", "true"},
                        {"ASAN_OPTIONS", kvtest::childSanitizerOptions()}, {"KV_FAIL", ""}},
                       dir.file("out.txt"), [&](pid_t pid) {
                         // --sync makes xdotool wait until a window of this process exists, as the
                         // program may not have opened one yet.
                         std::string window = output("xdotool search --sync --pid " + std::to_string(pid));
                         // Several windows may be listed, one id per line; the first is used. With
                         // no line break, find returns npos and the whole text is kept.
                         window = window.substr(0, window.find('\n'));
                         if (!window.empty()) {
                           title = output("xdotool getwindowname " + window);
                           windowClass = output("xprop -id " + window + " WM_CLASS");
                         }
                         // Sent whether or not a window was found, so the program does not run on
                         // to its frame limit.
                         kill(pid, SIGTERM);
                       });
    // xdotool ends the name with a line break, so the title is compared whole, while the class is
    // searched for inside xprop's longer line.
    EXPECT_EQ(title, std::string(c.title) + "\n") << c.program;
    EXPECT_NE(windowClass.find(c.windowClass), std::string::npos) << c.program << ": " << windowClass;
  }
}

}  // namespace
