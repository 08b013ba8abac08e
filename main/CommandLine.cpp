/*
 * Reads the arguments from left to right and stops at the first one that settles the run: help
 * goes to standard output, a mistake to standard error. The folder after --sandbox is only checked
 * to be there and is not kept; kv_main hands the same argv to kv_prepare_sandbox afterwards. The
 * name in the messages comes from kv_program_name.
 */
#include "main/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A printf format whose four %s take, in order, the name, the program's own keys, its closing
// words and its settings. A literal percent sign added here must be doubled. The keys have to
// bring their own line ends, while the closing words continue the line after "exit".
const char USAGE[] =
    "Usage: %s [--sandbox DIR]\n"
    "\n"
    "Options:\n"
    "  --sandbox DIR   the program's folder: DIR/app/native/assets holds the content (linked in\n"
    "                  from a build tree) and DIR/data the settings and saves; also KV_SANDBOX\n"
    "  -h, --help      this text\n"
    "\n"
    "Keys and mouse:\n"
    "  left button     the finger (touch contact 0); right button: a second finger\n"
    "  Escape, F2      back (on the first screen, back ends the program)\n"
    "  F1              the menu gesture\n"
    "  arrows, Return, Backspace, Delete, printable keys: the tablet's keyboard\n"
    "%s"
    "  closing the window, Ctrl-C: exit%s\n"
    "\n"
    "Environment settings for tests (all off unless set):\n"
    "  KV_HEADLESS=1            draw off screen even when DISPLAY is set\n"
    "  KV_DISPLAY_SIZE=WxH      the simulated display in pixels (default 1024x600)\n"
    "  KV_SCRIPT=FILE           scripted events at frame numbers; KV_INPUT=script ignores X input\n"
    "  KV_MAX_FRAMES=N          exit after N frames; KV_FPS=N frame pace (0: unpaced)\n"
    "  KV_OUT_DIR=DIR, KV_CAPTURE_AT=1,5,9   frame captures as PNG files\n"
    "  KV_AUDIO=default|none|loopback[:wav=FILE]   the sound output\n"
    "  KV_FAIL=NAME[,NAME]      make the named start-up calls fail\n"
    "  KV_TRACE=FILE            trace of screens, links, keyboard, rotation, pause and captures\n"
    "  KV_TRACE_FRAMES=1        also a line for each frame, touch and key\n"
    "  KV_RANDOM_SEED=N         the random draws (the computer's choices) from a fixed seed\n"
    "  KV_CLOCK=virtual[:START_MS[:MS_PER_FRAME]]   time from the frame counter\n"
    "  KV_NET_GUARD=1           nothing but loopback is reached; links are only recorded\n"
    "  KV_LANG, KV_DEVICE_MODEL, KV_NET_AVAILABLE, ...   device answers\n"
    "%s";

}  // namespace

// The result points into argv[0] or at a string owned elsewhere, so the caller frees nothing;
// "build/app" gives "app".
const char* kv_program_name(int argc, char** argv, const kv_Program& program) {
  if (program.name) return program.name;
  const char* name = argc > 0 && argv && argv[0] ? argv[0] : "program";
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

int kv_command_line(int argc, char** argv, const kv_Program& program) {
  const char* name = kv_program_name(argc, argv, program);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      if (program.about) std::printf("%s: %s\n\n", name, program.about);
      std::printf(USAGE, name, program.keys ? program.keys : "", program.closing ? program.closing : "",
                  program.settings ? program.settings : "");
      return 0;
    }
    if (arg == "--sandbox") {
      // An empty value counts as missing. Whatever else follows is taken as the folder, so
      // "--sandbox --help" names a folder and prints no help.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "%s: --sandbox needs a folder (see --help)\n", name);
        return 2;
      }
      ++i;
      continue;
    }
    std::fprintf(stderr, "%s: unknown %s '%s' (see --help)\n", name, arg.starts_with("-") ? "option" : "argument",
                 arg.c_str());
    return 2;
  }
  return -1;
}
