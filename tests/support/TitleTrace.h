#pragma once
// Reads a game's trace file (KV_TRACE) for the programs that wait on its title.

#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

// The frame at which the trace shows the title entered, or -1 while it does not; the last frame.
struct TitleTrace {
  long titleFrame = -1, lastFrame = -1;
};

inline TitleTrace readTitleTrace(const std::string& path) {
  TitleTrace s;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    long frame = -1;
    std::string kind, details;
    words >> frame >> kind >> details;
    if (kind == "frame") s.lastFrame = frame;
    if (kind == "screen" && details == "velmarch_Title" && s.titleFrame < 0) s.titleFrame = frame;
  }
  return s;
}

}  // namespace kvtest
