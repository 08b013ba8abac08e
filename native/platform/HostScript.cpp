// Scripted events (KV_SCRIPT=file). One command a line, '#' starts a comment:
//   <frame> <command> [arguments]       frame: a number, or +k after the previous line's frame
// Commands:
//   touch down|move|up <id> <x> <y>     multi-touch contact (window pixels)
//   pointer <x> <y> <buttons>           pointer event
//   tap <x> <y>                         down at the frame, up at the next
//   drag <x0> <y0> <x1> <y1> <n>        down, n moves over n frames, up after them
//   key down|up|repeat <sym>            sym: hex (0xF01B), a name (Escape, Up, Down, Left, Right,
//                                       Return, BackSpace, Delete, Space) or one character
//   press <sym>                         down at the frame, up at the next
//   type <text>                         one character a frame (down and up together)
//   nav exit|swipedown|back|inactive|active|lowmemory|swipestart|windowstate
//   orientation <angle>                 the check, then the change when the program agrees
//   capture <file.png>                  captures this frame (relative to KV_OUT_DIR)
//   clock advance|set <ms>              moves the virtual clock
//   net available 0|1                   the network status answer from now on
//   expect keyboard shown|hidden        checks, written to the trace as "expect PASS ..." or
//   expect invoked <text>                 "expect FAIL ..." (a link given to navigator_invoke
//   expect rotation <angle>               contains the text; the window's stored angle)
//   exit                                same as nav exit
// Every line for frame N is delivered before frame N runs. While the program waits (paused), the
// next line is delivered at once. At the end (KV_SCRIPT_END=exit, the default) the program gets an
// exit once the frame after the last line's frame has run (so a last press is also released); "continue" leaves it running.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"
#include "native/platform/virtualkeyboard.h"

namespace {

enum class Kind { Event, Capture, ClockAdvance, ClockSet, Net, Expect };

struct Line {
  int64_t frame;
  Kind kind;
  bps_event event;
  std::string text;
  int64_t value = 0;
};

std::vector<Line> lines;
size_t nextLine = 0;
bool active = false;

bool parseInt(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

bool parseSym(const std::string& s, int& sym) {
  struct Name {
    const char* name;
    int sym;
  };
  static const Name names[] = {
      {"Escape", KEYCODE_ESCAPE}, {"Up", KEYCODE_UP},         {"Down", KEYCODE_DOWN},
      {"Left", KEYCODE_LEFT},     {"Right", KEYCODE_RIGHT},   {"Return", KEYCODE_RETURN},
      {"BackSpace", KEYCODE_BACKSPACE}, {"Delete", KEYCODE_DELETE}, {"Space", ' '},
  };
  for (const Name& n : names) {
    if (s == n.name) {
      sym = n.sym;
      return true;
    }
  }
  if (s.size() == 1) {
    sym = static_cast<unsigned char>(s[0]);
    return true;
  }
  int64_t v;
  if (s.rfind("0x", 0) == 0 && parseInt(s, v)) {
    sym = static_cast<int>(v);
    return true;
  }
  return false;
}

void addEvent(int64_t frame, const bps_event& e) { lines.push_back({frame, Kind::Event, e, {}, 0}); }

// Parses one command at frame f; false with a reason on a bad line.
bool parseCommand(int64_t f, std::istringstream& in, std::string& why) {
  std::string cmd;
  in >> cmd;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  auto ints = [&](size_t from, size_t n, std::vector<int64_t>& out) {
    if (args.size() != from + n) return false;
    out.clear();
    for (size_t i = from; i < from + n; ++i) {
      int64_t v;
      if (!parseInt(args[i], v)) return false;
      out.push_back(v);
    }
    return true;
  };
  std::vector<int64_t> v;
  if (cmd == "touch") {
    static const struct {
      const char* name;
      int type;
    } kinds[] = {{"down", SCREEN_EVENT_MTOUCH_TOUCH}, {"move", SCREEN_EVENT_MTOUCH_MOVE}, {"up", SCREEN_EVENT_MTOUCH_RELEASE}};
    if (args.empty() || !ints(1, 3, v)) return why = "touch down|move|up <id> <x> <y>", false;
    for (const auto& k : kinds) {
      if (args[0] == k.name) {
        addEvent(f, kvplat::touchEvent(k.type, static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])));
        return true;
      }
    }
    return why = "touch down|move|up <id> <x> <y>", false;
  }
  if (cmd == "pointer") {
    if (!ints(0, 3, v)) return why = "pointer <x> <y> <buttons>", false;
    addEvent(f, kvplat::pointerEvent(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])));
    return true;
  }
  if (cmd == "tap") {
    if (!ints(0, 2, v)) return why = "tap <x> <y>", false;
    addEvent(f, kvplat::touchEvent(SCREEN_EVENT_MTOUCH_TOUCH, 0, static_cast<int>(v[0]), static_cast<int>(v[1])));
    addEvent(f + 1, kvplat::touchEvent(SCREEN_EVENT_MTOUCH_RELEASE, 0, static_cast<int>(v[0]), static_cast<int>(v[1])));
    return true;
  }
  if (cmd == "drag") {
    if (!ints(0, 5, v) || v[4] < 1 || v[4] > 10000) return why = "drag <x0> <y0> <x1> <y1> <n>", false;
    const int64_t n = v[4];
    addEvent(f, kvplat::touchEvent(SCREEN_EVENT_MTOUCH_TOUCH, 0, static_cast<int>(v[0]), static_cast<int>(v[1])));
    for (int64_t i = 1; i <= n; ++i) {
      int x = static_cast<int>(v[0] + (v[2] - v[0]) * i / n), y = static_cast<int>(v[1] + (v[3] - v[1]) * i / n);
      addEvent(f + i, kvplat::touchEvent(SCREEN_EVENT_MTOUCH_MOVE, 0, x, y));
    }
    addEvent(f + n + 1, kvplat::touchEvent(SCREEN_EVENT_MTOUCH_RELEASE, 0, static_cast<int>(v[2]), static_cast<int>(v[3])));
    return true;
  }
  if (cmd == "key") {
    int sym;
    if (args.size() != 2 || !parseSym(args[1], sym)) return why = "key down|up|repeat <sym>", false;
    int flags = args[0] == "down" ? KEY_DOWN : args[0] == "up" ? 0 : args[0] == "repeat" ? KEY_DOWN | KEY_REPEAT : -1;
    if (flags < 0) return why = "key down|up|repeat <sym>", false;
    addEvent(f, kvplat::keyEvent(sym, flags));
    return true;
  }
  if (cmd == "press") {
    int sym;
    if (args.size() != 1 || !parseSym(args[0], sym)) return why = "press <sym>", false;
    addEvent(f, kvplat::keyEvent(sym, KEY_DOWN));
    addEvent(f + 1, kvplat::keyEvent(sym, 0));
    return true;
  }
  if (cmd == "type") {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
    if (text.empty()) return why = "type <text>", false;
    for (size_t i = 0; i < text.size(); ++i) {
      const int sym = static_cast<unsigned char>(text[i]);
      addEvent(f + static_cast<int64_t>(i), kvplat::keyEvent(sym, KEY_DOWN));
      addEvent(f + static_cast<int64_t>(i), kvplat::keyEvent(sym, 0));
    }
    return true;
  }
  if (cmd == "nav" || cmd == "exit") {
    static const struct {
      const char* name;
      unsigned code;
    } codes[] = {{"exit", NAVIGATOR_EXIT},         {"swipedown", NAVIGATOR_SWIPE_DOWN},
                 {"back", NAVIGATOR_BACK},         {"inactive", NAVIGATOR_WINDOW_INACTIVE},
                 {"active", NAVIGATOR_WINDOW_ACTIVE}, {"lowmemory", NAVIGATOR_LOW_MEMORY},
                 {"swipestart", NAVIGATOR_SWIPE_START}, {"windowstate", NAVIGATOR_WINDOW_STATE}};
    const std::string name = cmd == "exit" ? "exit" : args.size() == 1 ? args[0] : "";
    if (cmd == "exit" && !args.empty()) return why = "exit takes no argument", false;
    for (const auto& c : codes) {
      if (name == c.name) {
        addEvent(f, kvplat::navigatorEvent(c.code));
        return true;
      }
    }
    return why = "nav exit|swipedown|back|inactive|active|lowmemory|swipestart|windowstate", false;
  }
  if (cmd == "orientation") {
    if (!ints(0, 1, v)) return why = "orientation <angle>", false;
    addEvent(f, kvplat::navigatorEvent(NAVIGATOR_ORIENTATION_CHECK, static_cast<int>(v[0])));
    bps_event change = kvplat::navigatorEvent(NAVIGATOR_ORIENTATION, static_cast<int>(v[0]));
    change.ifRotating = true;
    addEvent(f, change);
    return true;
  }
  if (cmd == "capture") {
    if (args.size() != 1) return why = "capture <file.png>", false;
    lines.push_back({f, Kind::Capture, {}, args[0], 0});
    return true;
  }
  if (cmd == "clock") {
    int64_t ms;
    if (args.size() != 2 || !parseInt(args[1], ms) || (args[0] != "advance" && args[0] != "set")) {
      return why = "clock advance|set <ms>", false;
    }
    lines.push_back({f, args[0] == "advance" ? Kind::ClockAdvance : Kind::ClockSet, {}, {}, ms});
    return true;
  }
  if (cmd == "net") {
    if (args.size() != 2 || args[0] != "available" || (args[1] != "0" && args[1] != "1")) {
      return why = "net available 0|1", false;
    }
    lines.push_back({f, Kind::Net, {}, {}, args[1] == "1" ? 1 : 0});
    return true;
  }
  if (cmd == "expect") {
    const bool ok = args.size() == 2 && ((args[0] == "keyboard" && (args[1] == "shown" || args[1] == "hidden")) ||
                                         args[0] == "invoked" || args[0] == "rotation");
    if (!ok) return why = "expect keyboard shown|hidden, expect invoked <text>, expect rotation <angle>", false;
    lines.push_back({f, Kind::Expect, {}, args[0] + " " + args[1], 0});
    return true;
  }
  return why = "unknown command '" + cmd + "'", false;
}

bool holds(const std::string& what) {
  const std::string kind = what.substr(0, what.find(' ')), arg = what.substr(what.find(' ') + 1);
  if (kind == "keyboard") return kvplat_keyboard_visible() == (arg == "shown");
  if (kind == "rotation") return std::to_string(kvplat_window_rotation()) == arg;
  for (const std::string& link : kvplat_invoked_links()) {
    if (link.find(arg) != std::string::npos) return true;
  }
  return false;
}

void deliver(const Line& l) {
  switch (l.kind) {
    case Kind::Event:
      kvplat::push(l.event);
      break;
    case Kind::Capture:
      kvplat::captureRequest(l.frame, l.text);
      break;
    case Kind::ClockAdvance:
      kvplat::clockAdvance(l.value);
      break;
    case Kind::ClockSet:
      kvplat::clockSet(l.value);
      break;
    case Kind::Net:
      kvplat::netAvailableOverride(static_cast<int>(l.value));
      break;
    case Kind::Expect:
      kvplat_trace("expect", (holds(l.text) ? "PASS " : "FAIL ") + l.text);
      break;
  }
}

}  // namespace

namespace kvplat {

bool scripted() { return active; }

void scriptClear() {
  lines.clear();
  nextLine = 0;
  active = false;
}

void scriptLoad() {
  scriptClear();
  const std::string path = kvplat_setting("KV_SCRIPT");
  if (path.empty()) return;
  active = true;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "kv script: cannot read %s\n", path.c_str());
    return;
  }
  int64_t previous = 0;
  std::string text;
  for (int number = 1; std::getline(file, text); ++number) {
    if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream in(text);
    std::string frameText;
    if (!(in >> frameText)) continue;
    int64_t frame;
    const bool relative = frameText[0] == '+';
    if (!parseInt(relative ? frameText.substr(1) : frameText, frame) || frame < 0) {
      std::fprintf(stderr, "kv script: %s:%d: bad frame '%s'\n", path.c_str(), number, frameText.c_str());
      continue;
    }
    if (relative) frame += previous;
    previous = frame;
    std::string why;
    if (!parseCommand(frame, in, why)) {
      std::fprintf(stderr, "kv script: %s:%d: %s\n", path.c_str(), number, why.c_str());
    }
  }
  // Macros place events on later frames; keep file order within a frame.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
}

bool scriptDeliverDue(int64_t frame) {
  bool any = false;
  while (nextLine < lines.size() && lines[nextLine].frame <= frame) {
    deliver(lines[nextLine++]);
    any = true;
  }
  return any;
}

bool scriptDeliverNext() {
  if (nextLine >= lines.size()) return false;
  const int64_t frame = lines[nextLine].frame;
  // Everything of that frame goes together, as it would at a frame boundary.
  while (nextLine < lines.size() && lines[nextLine].frame == frame) deliver(lines[nextLine++]);
  return true;
}

bool scriptFinished() { return nextLine >= lines.size(); }

int64_t scriptLastFrame() { return lines.empty() ? -1 : lines.back().frame; }

}  // namespace kvplat
