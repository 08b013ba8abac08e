// The test command's fuzzing step (scripts/fuzz.sh) fails on any sanitizer report, not only on a
// crash: stand-in targets print what the sanitizers print and exit as a recovering run would.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/RunProgram.h"

namespace {

int runStep(const kvtest::TempDir& dir, const std::string& says, int status) {
  dir.write("target", "#!/bin/sh\nprintf '%s\\n' '" + says + "'\nexit " + std::to_string(status) + "\n");
  chmod(dir.file("target").c_str(), 0755);
  const std::string command = "bash " + std::string(KV_SOURCE_DIR) + "/scripts/fuzz.sh " + dir.file("target") +
                              " 1 " + dir.file("work") + " " + dir.file("log") + " >/dev/null 2>&1";
  const int r = std::system(command.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(FuzzStep, FailsOnAnySanitizerReport) {
  kvtest::TempDir dir;
  struct Case {
    const char* says;
    int status;
    bool fails;
  } cases[] = {
      {"Done 1000 runs in 1 second(s)", 0, false},
      {"x.cpp:3:5: runtime error: signed integer overflow", 0, true},
      {"SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:3:5", 0, true},
      {"==1==ERROR: AddressSanitizer: heap-buffer-overflow", 0, true},
      {"==1==ERROR: LeakSanitizer: detected memory leaks", 0, true},
      {"Done 1000 runs in 1 second(s)", 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(runStep(dir, c.says, c.status) != 0, c.fails) << c.says;
}

}  // namespace
