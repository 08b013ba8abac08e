#pragma once
// A folder of the fuzz run's own for the files a target writes, removed when the run ends.
// Memory-backed where the system has one: the game syncs every file it replaces, and a disk
// would hold each run for the sync.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// pattern ends in XXXXXX; one folder per run.
inline std::string scratch(const char* pattern) {
  static std::string made;
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  std::string dir = (base / pattern).string();
  if (!mkdtemp(dir.data())) std::abort();
  made = dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return dir;
}
