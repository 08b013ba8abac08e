// Each executable speaks for itself: --help names the program, lists its own keys and says what
// closing it does, and nothing of the other program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

// Runs each built program with --help and searches its captured output for texts that must and
// must not appear.
TEST(ProgramNames, EachProgramsHelpIsItsOwn) {
  struct Case {
    const char* program;
    std::vector<const char*> says;
    // The key rows are matched with their line break and surrounding spaces, "\n  n ", because a
    // bare "n" would be found inside ordinary words.
    std::vector<const char*> never;
  } cases[] = {
      {"kvshell",
       {"kvshell: the engine on its own", "Usage: kvshell [--sandbox DIR]", "\n  n ", "\n  p ",
        "while the left button is held", "closing the window, Ctrl-C: exit\n", "KV_SHELL_LOG=1"},
       {"the game saves", "velmarch"}},
      {"velmarch",
       {"velmarch: the card-battle game", "Usage: velmarch [--sandbox DIR]",
        "closing the window, Ctrl-C: exit (the game saves on the way out)\n"},
       {"\n  n ", "\n  p ", "KV_SHELL_LOG", "kvshell"}},
  };
  for (const Case& c : cases) {
    // A new folder per program keeps the sandbox and captured output of one run away from the
    // other.
    kvtest::TempDir dir;
    const kvtest::RunResult r = kvtest::runProgram(std::string(KV_BINARY_DIR) + "/app/" + c.program, {"--help"},
                                                   {{"KV_SANDBOX", dir.file("sandbox")}}, dir.file("out.txt"));
    EXPECT_EQ(r.exitCode, 0) << c.program;
    // rfind with position 0 can match only at the very start, so this requires the output to begin
    // with the program's name and a colon; anything printed earlier fails it.
    EXPECT_EQ(r.out.rfind(std::string(c.program) + ": ", 0), 0u) << r.out;
    for (const char* s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << c.program << " says " << s << "\n" << r.out;
    for (const char* s : c.never) EXPECT_EQ(r.out.find(s), std::string::npos) << c.program << " never says " << s << "\n" << r.out;
  }
}

}  // namespace
