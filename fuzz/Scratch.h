#pragma once
// A folder of the fuzz run's own for the files a target writes. Memory-backed where the system
// has one: the game syncs every file it replaces, and a disk would hold each run for the sync.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// pattern ends in XXXXXX; the folder is made and stays for the run.
inline std::string scratch(const char* pattern) {
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  std::string dir = (base / pattern).string();
  if (!mkdtemp(dir.data())) std::abort();
  return dir;
}
