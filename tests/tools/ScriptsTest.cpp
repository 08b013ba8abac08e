// The README's two commands, run with stand-ins for the build and test tools on the PATH: they
// configure the optimised build alike, the run command builds only the game's target (which in
// the real build tree makes no test program or benchmark), the test command runs as many tests
// at once as KV_JOBS says and ends with one summary line. The
// fuzzing step (scripts/fuzz.sh) fails on any sanitizer report, not only on a crash: stand-in
// targets print what the sanitizers print and exit as a recovering run would.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "tools/art/FontBaker.h"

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

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a copy of a script of the repository with stand-ins for cmake, ctest and Xvfb first on the
// PATH; each stand-in logs its arguments. Returns the exit status; the output is in `out`.
int runWithStandIns(const kvtest::TempDir& dir, const std::string& script, std::string* out,
                    const std::string& env = "") {
  const std::string bin = dir.file("bin"), log = dir.file("calls.log");
  std::filesystem::create_directories(bin);
  auto standIn = [&](const std::string& name, const std::string& body) {
    const std::string path = bin + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho \"" + name + " $*\" >> '" + log + "'\n" + body;
    chmod(path.c_str(), 0755);
  };
  standIn("cmake", "exit 0\n");
  standIn("Xvfb", "exec sleep 30\n");
  // The optimised suite passes 5 of 5, the sanitizer suite 4 of 5.
  standIn("ctest",
          "case \"$*\" in *build-asan*) echo '80% tests passed, 1 tests failed out of 5'; exit 8 ;; esac\n"
          "echo '100% tests passed, 0 tests failed out of 5'\n");
  // The scripts run from a copy, in a tree of their own with nothing built in it.
  std::filesystem::create_directories(dir.file("tree"));
  std::filesystem::copy(std::string(KV_SOURCE_DIR) + "/scripts", dir.file("tree/scripts"),
                        std::filesystem::copy_options::recursive);
  const std::string command = "env -u KV_JOBS PATH='" + bin + ":" + std::getenv("PATH") +
                              "' KV_SKIP_SETUP=1 KV_ONLY=all KV_FUZZ_SECONDS=0 " + env + " bash " + dir.file("tree/scripts/") + script +
                              " > '" + dir.file("out.txt") + "' 2>&1";
  const int r = std::system(command.c_str());
  *out = readAll(dir.file("out.txt"));
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// The logged calls that start with `prefix`.
std::vector<std::string> callsStarting(const std::string& calls, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(calls);
  for (std::string l; std::getline(in, l);) {
    if (l.find(prefix) == 0) lines.push_back(l);
  }
  return lines;
}

// The cmake lines that configure build/ (the optimised build), as the stand-in logged them.
std::vector<std::string> optimisedConfigures(const std::string& calls) { return callsStarting(calls, "cmake -S . -B build "); }

// The words of a logged call after `--target` up to `--`.
std::vector<std::string> targetsOf(const std::string& call) {
  std::vector<std::string> targets;
  std::istringstream in(call);
  bool on = false;
  for (std::string w; in >> w;) {
    if (w == "--") break;
    if (on) targets.push_back(w);
    if (w == "--target") on = true;
  }
  return targets;
}

TEST(TestCommand, SharesTheGamesBuildAndEndsWithOneSummaryLine) {
  kvtest::TempDir game, tests;
  std::string out;
  runWithStandIns(game, "run-game.sh", &out);
  const std::vector<std::string> gameConfigures = optimisedConfigures(readAll(game.file("calls.log")));
  ASSERT_EQ(gameConfigures.size(), 1u) << out;
  EXPECT_EQ(runWithStandIns(tests, "test.sh", &out), 1) << out;
  EXPECT_EQ(optimisedConfigures(readAll(tests.file("calls.log"))), gameConfigures);
  const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
  EXPECT_EQ(last,
            "== summary: sanitizer build 4 passed, 1 failed; optimised build 5 passed, 0 failed; fuzzing skipped\n")
      << out;
}

// The run command builds the game's target alone; in this build tree, building that target from
// nothing makes the game and its content and compiles or links no test program or benchmark.
TEST(RunCommand, BuildsTheGameAndItsContentAndNoTest) {
  kvtest::TempDir run;
  std::string out;
  runWithStandIns(run, "run-game.sh", &out);
  const std::vector<std::string> builds = callsStarting(readAll(run.file("calls.log")), "cmake --build build ");
  ASSERT_EQ(builds.size(), 1u) << out;
  const std::vector<std::string> targets = targetsOf(builds[0]);
  ASSERT_FALSE(targets.empty()) << "the run command builds everything: " << builds[0];
  if (!std::filesystem::exists(std::string(KV_BINARY_DIR) + "/build.ninja")) GTEST_SKIP() << "not a Ninja build tree";
  std::string command = "ninja -C '" + std::string(KV_BINARY_DIR) + "' -t commands";
  for (const std::string& t : targets) command += " " + t;
  kvtest::TempDir dir;
  ASSERT_EQ(std::system((command + " > '" + dir.file("commands.txt") + "' 2>&1").c_str()), 0) << command;
  std::istringstream commands(readAll(dir.file("commands.txt")));
  bool game = false, content = false, art = false;
  for (std::string l; std::getline(commands, l);) {
    if (l.find("-o app/velmarch ") != std::string::npos) game = true;
    if (l.find("contentc build content") != std::string::npos) content = true;
    if (l.find("artc build content") != std::string::npos) art = true;
    for (const char* test : {"/tests/", "/bench/", "test_", "bench_", "gtest", "benchmark"}) {
      EXPECT_EQ(l.find(test), std::string::npos) << "the run command builds a test or a benchmark:\n" << l;
    }
  }
  EXPECT_TRUE(game && content && art) << "the game " << game << ", its data " << content << ", its art " << art;
}

TEST(TestCommand, RunsAsManyTestsAtOnceAsTheBuildsJobs) {
  for (const char* jobs : {"3", "7"}) {
    kvtest::TempDir tests;
    std::string out;
    runWithStandIns(tests, "test.sh", &out, std::string("KV_JOBS=") + jobs);
    const std::vector<std::string> runs = callsStarting(readAll(tests.file("calls.log")), "ctest ");
    ASSERT_EQ(runs.size(), 2u) << out;
    for (const std::string& run : runs) EXPECT_NE(run.find(std::string(" -j") + jobs + " "), std::string::npos) << run;
  }
}

// Run from a folder holding a copy of the content with a fault, the content tools name the faulty
// file by a path that opens from there; contentc check also catches what only the art tool
// knows: references from the data to fonts, sprites, images and sound items.
TEST(ContentTools, ErrorsNameTheFileFromWhereTheToolRuns) {
  const std::string contentc = std::string(KV_BINARY_DIR) + "/tools/compiler/contentc check content";
  const std::string artc = std::string(KV_BINARY_DIR) + "/tools/art/artc check content --fonts " + art::DEJAVU_FOLDER;
  struct Case {
    const char* file;
    const char* text;     // appended to the file, or put in place of `replaced`
    const char* replaced;
    std::vector<std::string> tools;
    const char* says;
    const char* about;
  } cases[] = {
      {"datums/broken.yaml", "probe_broken:\n  class: NoSuchClass\n", nullptr, {contentc}, "content/datums/broken.yaml:", "NoSuchClass"},
      {"art/sprites.yaml", "probe_lost:\n  frames:\n    - {region: no.such.image}\n", nullptr, {artc, contentc},
       "content/art/sprites.yaml:", "no.such.image"},
      {"datums/sound.yaml", "probe_click:\n  class: SoundEffect\n  soundIndex: 99\n", nullptr, {contentc},
       "content/datums/sound.yaml:", "soundIndex 99"},
      {"datums/shape.yaml", "probe_label:\n  class: TextShape\n  font: 40\n", nullptr, {contentc}, "content/datums/shape.yaml:", "font 40"},
      {"datums/fonts.yaml", "fonts: {0: 77,", "fonts: {0: 0,", {contentc}, "content/datums/fonts.yaml:", "index 77"},
  };
  for (const Case& c : cases) {
    kvtest::TempDir dir;
    std::filesystem::copy(std::string(KV_SOURCE_DIR) + "/content", dir.file("content"),
                          std::filesystem::copy_options::recursive);
    const std::string file = dir.file(std::string("content/") + c.file);
    std::string text = readAll(file);
    if (c.replaced) {
      ASSERT_NE(text.find(c.replaced), std::string::npos) << c.file;
      text.replace(text.find(c.replaced), std::strlen(c.replaced), c.text);
    } else {
      text += c.text;
    }
    std::ofstream(file, std::ios::trunc) << text;
    for (const std::string& tool : c.tools) {
      const int r = std::system(("cd '" + dir.path() + "' && " + tool + " > out.txt 2>&1").c_str());
      const std::string out = readAll(dir.file("out.txt"));
      EXPECT_NE(r, 0) << tool << " on " << c.file;
      EXPECT_EQ(out.rfind(c.says, 0), 0u) << tool << "\n" << out;
      EXPECT_NE(out.find(c.about), std::string::npos) << tool << "\n" << out;
      EXPECT_TRUE(std::filesystem::exists(dir.file(out.substr(0, out.find(':'))))) << out;
    }
  }
}

}  // namespace
