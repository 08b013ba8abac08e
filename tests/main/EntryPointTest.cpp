// Whole-program runs of kvshell (the engine with a small test application) on the off-screen
// surface, driven by scripts: input, fades, posted work, pause, resume, exit, start-up failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/RunProgram.h"

namespace {

// The engine runs as a child process, so a test can look at its exit status, its fatal signal and
// its output, even when start-up aborts.
const std::string SHELL = std::string(KV_BINARY_DIR) + "/app/kvshell";

// Everything one test's runs read or write lies under its own folder: script, sandbox, trace,
// captures and home. Two runs inside one test therefore share a sandbox, which the tests on
// leftovers and on a second program depend on.
class EntryPointTest : public ::testing::Test {
 protected:
  // Writes the script to a fixed name and returns variables that point at it. A second call in the
  // same test overwrites that script, so a program still running must not depend on it; the tests
  // that keep one running blank KV_SCRIPT.
  std::map<std::string, std::string> env(const std::string& script) {
    dir.write("script.txt", script);
    return {{"KV_HEADLESS", "1"},           {"KV_SHELL_LOG", "1"},
            {"KV_SCRIPT", dir.file("script.txt")}, {"KV_OUT_DIR", dir.path()},
            {"KV_SANDBOX", dir.file("sandbox")},   {"KV_TRACE", dir.file("trace.txt")},
            {"HOME", dir.path()},                  {"XDG_CACHE_HOME", dir.path()},
            {"MESA_SHADER_CACHE_DISABLE", "true"}, {"ASAN_OPTIONS", kvtest::childSanitizerOptions()}, {"KV_FAIL", ""},
            {"ORIENTATION", ""}};
  }
  kvtest::RunResult run(const std::string& script, std::map<std::string, std::string> extra = {}) {
    auto e = env(script);
    // Assignment rather than insert, because an extra value has to replace a default of the same
    // name, such as the empty KV_FAIL.
    for (auto& [k, v] : extra) e[k] = v;
    // Tests that need standard error as well bypass this helper and start the program through
    // /bin/sh with 2>&1.
    return kvtest::runProgram(SHELL, {}, e, dir.file("out.txt"));
  }
  // The lines whose text (after the frame number) contains one of the words.
  static std::vector<std::string> having(const kvtest::RunResult& r, std::vector<std::string> words) {
    std::vector<std::string> v;
    for (const std::string& l : r.lines()) {
      for (const std::string& w : words) {
        if (l.find(w) != std::string::npos) {
          v.push_back(l);
          // Stops at the first matching word, so a line containing two of them is still listed
          // once.
          break;
        }
      }
    }
    return v;
  }
  kvtest::TempDir dir;
};

using Lines = std::vector<std::string>;

// Each case is a whole run of the program. The number opening an expected line is the frame in
// which the application saw the event, which can be later than the frame named in the script.
TEST_F(EntryPointTest, ScriptedInputArrivesInCanvasCoordinates) {
  // The shell's canvas is half the 600 x 1024 window, so window pixels are halved.
  struct Case {
    const char* name;
    const char* script;
    Lines expected;
  };
  // Halving drops the fraction: 101, 201 arrives as 50, 100. The drag to 40, 80 in 2 steps passes
  // 20, 40, seen as 10, 20, and its release takes a frame of its own. The second contact gives no
  // touchDown while the first is held; once the first lifts, it carries on the same touch as moves
  // to 50, 50.
  const Case cases[] = {
      {"tap", "3 tap 101 201\n", {"3 red touchDown 50 100", "4 red touchUp 50 100"}},
      {"drag", "2 drag 0 0 40 80 2\n",
       {"2 red touchDown 0 0", "3 red touchMove 10 20", "4 red touchMove 20 40", "5 red touchUp 20 40"}},
      {"two contacts, one lifted, then the other",
       "2 touch down 0 10 10\n2 touch down 1 100 100\n4 touch up 0 10 10\n6 touch up 1 100 100\n",
       {"2 red touchDown 5 5", "4 red touchMove 50 50", "5 red touchMove 50 50", "6 red touchUp 50 50"}},
      {"a tap inside one frame still gives down and up", "3 touch down 0 20 20\n3 touch up 0 20 20\n",
       {"3 red touchDown 10 10", "4 red touchUp 10 10"}},
      {"keys: arrow held, Return, a repeat", "2 key down Up\n3 key repeat Up\n4 key up Up\n5 press Return\n",
       {"2 red keyPressed 3", "4 red keyReleased 3", "5 red keyPressed 65549", "6 red keyReleased 65549"}},
      {"an arrow tapped inside one frame still gives press and release",
       "2 key down Up\n2 key up Up\n", {"2 red keyPressed 3", "3 red keyReleased 3"}},
      {"typing two characters in one frame loses none", "2 key down a\n2 key up a\n2 key down b\n2 key up b\n",
       {"2 red keyPressed 65633", "2 red keyReleased 65633", "2 red keyPressed 65634", "2 red keyReleased 65634"}},
      {"menu gesture on a root screen does nothing", "2 nav swipedown\n",
       {"2 red keyPressed 1", "3 red keyReleased 1"}},
  };
  // Character keys are reported as 65536 plus the character code: Return is 65536 + 13 = 65549 and
  // 'a' is 65536 + 97 = 65633. Arrows have small codes, and their release waits for the next frame
  // when both happen in one, while typed characters press and release within the same frame. The
  // repeat of a held arrow adds no line.
  for (const Case& c : cases) {
    kvtest::RunResult r = run(c.script);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out;
    // Equality of the whole filtered list makes an extra, missing or reordered event fail as well
    // as a wrong one.
    EXPECT_EQ(having(r, {"touch", "key"}), c.expected) << c.name;
  }
}

TEST_F(EntryPointTest, StartPauseResumeExitRunInOrder) {
  // The resume scripted for 5 is logged under frame 3, because the logged number does not move
  // during the pause.
  kvtest::RunResult r = run("3 nav inactive\n4 tap 10 10\n5 nav active\n8 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The touches while paused are discarded; pause and resume run once each; the shutdown pause
  // and exit hook come last.
  EXPECT_EQ(r.lines(), (Lines{"0 create 600x1024", "0 red enter", "0 red resume", "3 pause", "3 red pause",
                              "3 red resume", "8 pause", "8 red pause", "8 exit"}));
}

TEST_F(EntryPointTest, ExitWhilePausedEndsTheProgram) {
  // With KV_SCRIPT_END at continue, running out of script does not end the program, so the exit
  // has to come from the nav event.
  kvtest::RunResult r = run("3 nav inactive\n4 nav exit\n", {{"KV_SCRIPT_END", "continue"}});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // There is one pause pair only: a program that is already paused is not paused again on its way
  // out.
  EXPECT_EQ(having(r, {"pause", "resume", "exit"}),
            (Lines{"0 red resume", "3 pause", "3 red pause", "3 exit"}));
}

TEST_F(EntryPointTest, BackOnTheRootScreenExits) {
  // The frame limit bounds the run. If Escape did not lead to an exit, the program would end at
  // frame 50 and the expected "4 exit" would not match.
  kvtest::RunResult r = run("2 press Escape\n", {{"KV_SCRIPT_END", "continue"}, {"KV_MAX_FRAMES", "50"}});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Pressed at 2 and released at 3; the request comes with the release, and the exit follows one
  // frame later.
  EXPECT_EQ(having(r, {"request", "exit"}), (Lines{"3 red request 2", "4 exit"}));
}

TEST_F(EntryPointTest, StopsAfterMaxFrames) {
  // The script is empty and its end is ignored, which leaves the frame limit as the only thing
  // that stops this run.
  kvtest::RunResult r = run("", {{"KV_MAX_FRAMES", "7"}, {"KV_SCRIPT_END", "continue"}});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.lines().back(), "7 exit") << "frames 0 to 6 ran";
}

// Four threads post five items each, hence 20 lines. The order between threads is not fixed, so
// the sequence is checked for each thread separately; a lost, doubled or swapped item shows up as
// something other than 0 to 4.
TEST_F(EntryPointTest, PostedWorkFromThreadsRunsOnceInOrder) {
  kvtest::RunResult r = run("2 press p\n10 exit\n", {{"KV_SYNC_THREADS", "1"}});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  Lines posted = having(r, {"posted"});
  ASSERT_EQ(posted.size(), 20u) << r.out;
  for (int t = 0; t < 4; ++t) {
    std::vector<int> seq;
    for (const std::string& l : posted) {
      int frame, thread, i;
      // All three fields must be read before they are used; the assert leaves the test while they
      // could still be unset.
      ASSERT_EQ(std::sscanf(l.c_str(), "%d posted %d %d", &frame, &thread, &i), 3) << l;
      EXPECT_EQ(frame, 4) << "the frame after the threads started";
      if (thread == t) seq.push_back(i);
    }
    EXPECT_EQ(seq, (std::vector<int>{0, 1, 2, 3, 4})) << "thread " << t;
  }
}

// Centre pixel of a captured frame.
std::vector<int> centre(const std::string& file) {
  // Returns red, green, blue, width and height, or an empty vector when the file cannot be read.
  // Callers assert a size of 5 before indexing.
  int w = 0, h = 0, n = 0;
  // The final 3 makes the loader deliver three bytes per pixel whatever the file holds, which the
  // offset below relies on.
  unsigned char* p = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (!p) return {};
  // For 600 x 1024 this is row 512, column 300: (512 * 600 + 300) * 3 = 922500.
  const size_t o = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 3;
  // The bytes are copied out here because the pixel buffer is released on the next line.
  std::vector<int> rgb = {p[o], p[o + 1], p[o + 2], w, h};
  stbi_image_free(p);
  return rgb;
}

TEST_F(EntryPointTest, SwitchFadesOutAndInFrameByFrame) {
  // 'n' released at frame 3 starts the switch: fade-out frames 3..12, fade-in 13..22.
  std::string script = "2 press n\n";
  // The captures cover the frame before the fade, points within both halves, the black frame 12,
  // and frame 23 after the fade has ended.
  for (int f : {2, 4, 8, 12, 13, 18, 22, 23}) script += std::to_string(f) + " capture f" + std::to_string(f) + ".png\n";
  kvtest::RunResult r = run(script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // One screen leaves and the other enters in the same frame, 13, right after the veil has become
  // opaque.
  EXPECT_EQ(having(r, {"leave", "enter"}), (Lines{"0 red enter", "13 red leave", "13 blue enter"}));
  // Fading out, frame f is step f - 2: frame 4 is step 2, so 128 * 8 / 10 = 102. Fading in, blue
  // is 128 * (f - 12) / 10: frame 18 gives 76.8, expected as 77.
  struct Case {
    int frame;
    int red, blue;
  };
  // Screens are 128 red and 128 blue; the veil's alpha is 255 * step / 10.
  const Case cases[] = {{2, 128, 0}, {4, 102, 0}, {8, 51, 0},   {12, 0, 0},
                        {13, 0, 12}, {18, 0, 77}, {22, 0, 128}, {23, 0, 128}};
  for (const Case& c : cases) {
    std::vector<int> px = centre(dir.file("f" + std::to_string(c.frame) + ".png"));
    ASSERT_EQ(px.size(), 5u) << "frame " << c.frame << " not captured";
    EXPECT_EQ(px[3], 600);
    EXPECT_EQ(px[4], 1024);
    // The tolerance of 2 absorbs rounding in the blending. Green must be exactly 0, since neither
    // screen nor the black veil has any.
    EXPECT_NEAR(px[0], c.red, 2) << "frame " << c.frame;
    EXPECT_EQ(px[1], 0) << "frame " << c.frame;
    EXPECT_NEAR(px[2], c.blue, 2) << "frame " << c.frame;
  }
}

// Each name does two jobs: given in KV_FAIL it selects the step that fails, and it is also the
// text expected after "assertion failed".
TEST_F(EntryPointTest, EveryCheckedStartupStepFailsWithItsMessage) {
  const char* names[] = {"eglGetDisplay",
                         "eglInitialize",
                         "eglChooseConfig",
                         "eglCreateContext",
                         "screen_create_window",
                         "SCREEN_PROPERTY_FORMAT",
                         "SCREEN_PROPERTY_USAGE",
                         "SCREEN_PROPERTY_SWAP_INTERVAL",
                         "SCREEN_PROPERTY_DISPLAY",
                         "SCREEN_PROPERTY_SIZE",
                         "SCREEN_PROPERTY_MODE",
                         "SCREEN_PROPERTY_BUFFER_SIZE",
                         "SCREEN_PROPERTY_PHYSICAL_SIZE",
                         "SCREEN_PROPERTY_ROTATION",
                         "screen_create_window_buffers",
                         "screen_create_window_group",
                         "eglCreateWindowSurface",
                         "eglMakeCurrent"};
  for (const char* name : names) {
    kvtest::RunResult r = run("5 exit\n", {{"KV_FAIL", name}});
    EXPECT_EQ(r.signal, SIGABRT) << name;
    // The comparison covers the entire output, so nothing may be logged before the failing step.
    EXPECT_EQ(r.out, std::string("assertion failed ") + name + "\n") << name;
  }
}

// Each table the start-up loads, missing, cut in half or replaced by noise: start-up stops with
// one line naming the file, the shutdown order runs, and the status says it failed.
TEST_F(EntryPointTest, AMissingOrDamagedStartupTableStopsStartUpNamingIt) {
  // Damage is done to a copy inside the sandbox, which leaves the built assets intact for the
  // other tests.
  const std::filesystem::path built = std::filesystem::path(KV_BINARY_DIR) / "app/native/assets";
  const std::filesystem::path assets = std::filesystem::path(dir.file("sandbox")) / "app/native/assets";
  uint32_t seed = 99;
  for (const char* file : {"atlases", "fonts", "sprites", "list.music", "list.effects", "list.pictures"}) {
    for (const char* damage : {"missing", "half", "noise"}) {
      SCOPED_TRACE(std::string(file) + " " + damage);
      // Every case starts from a fresh copy. Without the removal, the recursive copy would fail on
      // files that already exist, and damage from the previous case would stay.
      std::filesystem::remove_all(dir.file("sandbox"));
      std::filesystem::create_directories(assets.parent_path());
      std::filesystem::copy(built, assets, std::filesystem::copy_options::recursive);
      const std::filesystem::path target = assets / file;
      // Read before the file is touched, as both the cut and the noise are measured from the
      // original length.
      const auto size = std::filesystem::file_size(target);
      if (std::string(damage) == "missing") {
        std::filesystem::remove(target);
      } else if (std::string(damage) == "half") {
        std::filesystem::resize_file(target, size / 2);
      } else {
        std::string noise(size, '\0');
        // A generator with a fixed start value gives the same noise on every run, so a failure can
        // be repeated. The shift takes higher bits, because the lowest bits of such a generator
        // repeat quickly. The length stays that of the real table, so a check of the size alone
        // would not notice the damage.
        for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        std::ofstream(target, std::ios::binary | std::ios::trunc) << noise;
      }
      auto e = env("5 exit\n");
      // exec replaces the shell with the program, so the status seen here is the program's own;
      // the argument after the command text becomes $0.
      kvtest::RunResult r = kvtest::runProgram("/bin/sh", {"-c", "exec \"$0\" 2>&1", SHELL}, e, dir.file("out.txt"));
      EXPECT_EQ(r.exitCode, 1) << r.out;
      // Searching for three phrases and demanding one line also rules out an uncaught exception
      // report or a second mention of the assets.
      const std::vector<std::string> said = having(r, {"cannot start", "uncaught", "app/native/assets"});
      ASSERT_EQ(said.size(), 1u) << r.out;
      // rfind with position 0 tests for a prefix, and the space after the name makes sure the
      // complete file name was printed.
      EXPECT_EQ(said[0].rfind("cannot start: app/native/assets/" + std::string(file) + " ", 0), 0u) << said[0];
      EXPECT_NE(r.out.find(" exit"), std::string::npos) << "the shutdown order ran\n" << r.out;
    }
  }
}

// The command line as a user meets it: --help says how to run the program; a mistake is refused
// with a message and the usage status, before anything starts.
TEST_F(EntryPointTest, HelpAndMistakesOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // in the output
  } cases[] = {
      {{"--help"}, 0, "Usage: kvshell [--sandbox DIR]"},
      {{"-h"}, 0, "KV_HEADLESS=1"},
      {{"--sandbox", dir.file("sandbox"), "--help"}, 0, "Escape, F2"},
      {{"--frobnicate"}, 2, "kvshell: unknown option '--frobnicate' (see --help)"},
      {{"stray"}, 2, "kvshell: unknown argument 'stray' (see --help)"},
      {{"--sandbox"}, 2, "kvshell: --sandbox needs a folder (see --help)"},
  };
  for (const Case& c : cases) {
    // "$@" hands each argument on unchanged, including a folder name that contains spaces.
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&1", SHELL};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The script ends the run soon should the program start after all, so a failing case does not
    // hang.
    kvtest::RunResult r = kvtest::runProgram("/bin/sh", args, env("2 exit\n"), dir.file("out.txt"));
    EXPECT_EQ(r.exitCode, c.status) << c.args[0] << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // "create" is the first thing a started program logs, so its absence shows that the command
    // line was settled beforehand.
    EXPECT_EQ(r.out.find("create"), std::string::npos) << "nothing started\n" << r.out;
  }
}

// Off screen or silent, the program says so once, with the reason.
TEST_F(EntryPointTest, OneLineSaysWhenNothingShowsOrSounds) {
  // An empty KV_HEADLESS counts as not set, and the reason then given is the empty DISPLAY. The
  // loopback case expects no line about sound.
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> lines;
  } cases[] = {
      {{{"KV_AUDIO", "none"}}, {"drawing off screen: KV_HEADLESS is set", "running without sound: KV_AUDIO is none"}},
      {{{"KV_HEADLESS", ""}, {"DISPLAY", ""}, {"KV_AUDIO", "default"}, {"KV_FAIL", "alcOpenDevice"}},
       {"drawing off screen: DISPLAY is not set", "running without sound: no sound device could be opened"}},
      {{{"KV_AUDIO", "loopback"}}, {"drawing off screen: KV_HEADLESS is set"}},
  };
  // On this machine's own sound, or its lack: nothing but the program's lines (no page of a
  // sound library's probing), and at most the one line about sound.
  {
    auto e = env("3 exit\n");
    e["KV_AUDIO"] = "default";
    e["ALSOFT_DRIVERS"] = "";
    kvtest::RunResult r = kvtest::runProgram("/bin/sh", {"-c", "exec \"$0\" 2>&1", SHELL}, e, dir.file("out.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (const std::string& line : r.lines()) {
      const bool ours = line.rfind("drawing off screen", 0) == 0 || line.rfind("running without sound", 0) == 0 ||
                        (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])));
      EXPECT_TRUE(ours) << line;
    }
  }
  for (const Case& c : cases) {
    auto e = env("3 exit\n");
    for (const auto& [k, v] : c.env) e[k] = v;
    kvtest::RunResult r = kvtest::runProgram("/bin/sh", {"-c", "exec \"$0\" 2>&1", SHELL}, e, dir.file("out.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Exact equality checks that each line appears once and that the drawing line precedes the
    // sound line.
    EXPECT_EQ(having(r, {"off screen", "without sound"}), c.lines) << r.out;
  }
}

TEST_F(EntryPointTest, BadOrientationFailsStartUp) {
  // 45 is no quarter turn and stops at the rotation step with the same message as a forced failure
  // there; 90 starts normally.
  kvtest::RunResult r = run("5 exit\n", {{"ORIENTATION", "45"}});
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_EQ(r.out, "assertion failed SCREEN_PROPERTY_ROTATION\n");
  r = run("2 exit\n", {{"ORIENTATION", "90"}});
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(EntryPointTest, TerminationSignalIsAnOrderlyExit) {
  auto e = env("");
  // Without a script the program runs until the signal arrives, so a clean status can only result
  // from handling it.
  e["KV_SCRIPT"] = "";
  e["KV_FPS"] = "30";
  const std::string out = dir.file("out.txt");
  kvtest::RunResult r = kvtest::runProgram(SHELL, {}, e, out, [&](pid_t pid) {
    // Wait (bounded) until the program is running, then ask it to stop.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(out);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("red resume") != std::string::npos) break;
      // 500 rounds of 20 ms make a limit of about 10 seconds. The signal is sent even when that
      // runs out, so the child is not left running.
      usleep(20000);
    }
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ASSERT_FALSE(r.lines().empty());
  EXPECT_NE(r.lines().back().find("exit"), std::string::npos) << r.out;
}

TEST_F(EntryPointTest, OrientationIsAnsweredAndStoredNotDrawn) {
  // The two rotation checks in frame 3 contradict each other on purpose: one must pass and the
  // other fail, which shows that the check can tell them apart. A failed expectation is only
  // written to the trace; the exit status remains 0.
  kvtest::RunResult r =
      run("1 expect rotation 0\n2 orientation 90\n3 capture turned.png\n3 expect rotation 90\n3 expect rotation 0\n"
          "3 expect keyboard hidden\n3 expect invoked http\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::ifstream in(dir.file("trace.txt"));
  std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(trace.find("orient-check-response true"), std::string::npos) << trace;
  EXPECT_NE(trace.find("rotation 90"), std::string::npos) << trace;
  EXPECT_NE(trace.find("1 expect PASS rotation 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("expect PASS rotation 90"), std::string::npos) << trace;
  EXPECT_NE(trace.find("expect FAIL rotation 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("expect PASS keyboard hidden"), std::string::npos) << trace;
  EXPECT_NE(trace.find("expect FAIL invoked http"), std::string::npos) << "the shell opens no link\n" << trace;
  std::vector<int> px = centre(dir.file("turned.png"));
  ASSERT_EQ(px.size(), 5u);
  EXPECT_EQ(px[3], 600) << "the buffer stays portrait";
  EXPECT_EQ(px[4], 1024);
}

TEST_F(EntryPointTest, SandboxHoldsTheDataFolder) {
  kvtest::RunResult r = run("1 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("sandbox/data")));
}

// What a save or the settings killed between their temporary and its rename leave behind is
// gone after the next start; other files stay.
TEST_F(EntryPointTest, TemporariesOfKilledSavesAreRemovedAtStart) {
  std::filesystem::create_directories(dir.file("sandbox/data"));
  // The removed names are "save" plus digits, or "settings", followed by ".tmp." and exactly six
  // letters or digits.
  const std::vector<std::string> stale = {"save1.tmp.a1B2c3", "save3.tmp.ZZZZZZ", "save12.tmp.000000", "settings.tmp.qWeRtY"};
  // Near misses: no digits after "save", five or seven characters at the end, another base name,
  // or a letter behind the number.
  const std::vector<std::string> kept = {"save1",          "save1.damaged",    "save.tmp.a1B2c3",  "save1.tmp.short",
                                         "save1.tmp.a1B2c3d", "notes.tmp.a1B2c3", "save1x.tmp.a1B2c3"};
  for (const auto& names : {stale, kept}) {
    for (const std::string& name : names) dir.write("sandbox/data/" + name, "saved bytes");
  }
  kvtest::RunResult r = run("1 exit\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.file("sandbox/data/" + name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file("sandbox/data/" + name))) << name;
}

// A second program on a sandbox in use says so in one line and stops; once the first has ended
// the folder is free again.
TEST_F(EntryPointTest, ASecondProgramOnOneSandboxExitsWithOneLine) {
  auto e = env("");
  // The first program must outlive the second and must not read script.txt, which the env call
  // inside the callback rewrites.
  e["KV_SCRIPT"] = "";
  e["KV_FPS"] = "30";
  const std::string out = dir.file("first.txt");
  kvtest::RunResult second;
  bool running = false;
  kvtest::RunResult first = kvtest::runProgram(SHELL, {}, e, out, [&](pid_t pid) {
    for (int i = 0; i < 500 && !running; ++i) {
      std::ifstream in(out);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      running = text.find("red resume") != std::string::npos;
      if (!running) usleep(20000);
    }
    // The second program starts only once the first is known to be up; otherwise it might take the
    // folder itself.
    if (running) {
      // It writes to a separate file because the first program is still writing to its own.
      second = kvtest::runProgram("/bin/sh", {"-c", "exec \"$0\" 2>&1", SHELL}, env("2 exit\n"), dir.file("second.txt"));
    }
    // Sent whether or not the first program came up, so that the outer run can end.
    kill(pid, SIGTERM);
  });
  ASSERT_TRUE(running);
  EXPECT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(second.exitCode, 1) << second.out;
  ASSERT_EQ(second.lines().size(), 1u) << second.out;
  EXPECT_EQ(second.lines()[0], "another program is using " + dir.file("sandbox") + "/data/; only one may run on it at a time");
  // Uses the same sandbox again, so it succeeds only if the first program's hold on the folder
  // ended with it.
  kvtest::RunResult after = run("2 exit\n");
  EXPECT_EQ(after.exitCode, 0) << after.out;
}

}  // namespace
