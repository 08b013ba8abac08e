#include "native/Sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "native/Files.h"

namespace {

bool isDirectory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// mkdir -p, one component at a time.
bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return isDirectory(path);
}

std::string executableDirectory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  std::string p(buf);
  return p.substr(0, p.rfind('/'));
}

std::string parentOf(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace

bool kv_prepare_sandbox(int argc, char** argv) {
  // Paths the harness gives are meant from where the program was started.
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) {
    for (const char* name : {"KV_SCRIPT", "KV_OUT_DIR", "KV_TRACE"}) {
      const char* v = std::getenv(name);
      if (v && *v && *v != '/') setenv(name, (std::string(cwd) + "/" + v).c_str(), 1);
    }
  }
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0 && i + 1 < argc) dir = argv[i + 1];
  }
  if (dir.empty()) {
    if (const char* v = std::getenv("KV_SANDBOX"); v && *v) dir = v;
  }
  std::string assets;
  const std::string exeDir = executableDirectory();
  // An executable in <build>/app/ or <build>/tests/: the build tree's content.
  const std::string build = parentOf(exeDir);
  const bool inBuildTree = !exeDir.empty() && exists(build + "/CMakeCache.txt");
  if (inBuildTree) assets = build + "/app/native/assets";
  // An installed executable, <prefix>/bin/: the content installed beside it.
  if (!inBuildTree && !exeDir.empty() && isDirectory(build + "/share/velmarch/assets")) assets = build + "/share/velmarch/assets";
  if (dir.empty()) {
    if (inBuildTree) {
      dir = build + "/sandbox";
    } else {
      const char* xdg = std::getenv("XDG_DATA_HOME");
      const char* home = std::getenv("HOME");
      if (xdg && *xdg) {
        dir = std::string(xdg) + "/velmarch";
      } else if (home && *home) {
        dir = std::string(home) + "/.local/share/velmarch";
      } else {
        dir = ".";
      }
    }
  }
  if (!makeDirectories(dir) || chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "cannot use %s as the program's folder: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  if (!makeDirectories("data")) {
    std::fprintf(stderr, "cannot make %s/data: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  // The content is linked in, never copied; a folder the user put there stays, a link to content
  // that has moved (a reinstall elsewhere) is made again.
  char linked[PATH_MAX];
  const ssize_t n = readlink("app/native/assets", linked, sizeof linked - 1);
  if (n > 0 && !assets.empty() && std::string(linked, static_cast<size_t>(n)) != assets && !isDirectory("app/native/assets")) {
    unlink("app/native/assets");
  }
  if (!exists("app/native/assets") && !assets.empty() && isDirectory(assets)) {
    if (!makeDirectories("app/native") || symlink(assets.c_str(), "app/native/assets") != 0) {
      std::fprintf(stderr, "cannot link the content into %s: %s\n", dir.c_str(), std::strerror(errno));
    }
  }
  return true;
}

namespace {

int dataLock = -1;

// What a save or the settings leave behind when killed between writing their temporary and
// renaming it: "save<n>.tmp.XXXXXX" or "settings.tmp.XXXXXX" (mkostemp's six characters).
bool isStaleTemporary(const std::string& name) {
  const size_t tmp = name.find(".tmp.");
  if (tmp == std::string::npos || name.size() != tmp + 5 + 6) return false;
  for (size_t i = tmp + 5; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  const std::string base = name.substr(0, tmp);
  if (base == "settings") return true;
  if (base.size() < 5 || base.compare(0, 4, "save") != 0) return false;
  return std::all_of(base.begin() + 4, base.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void removeStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    if (isStaleTemporary(e->d_name)) unlink((dir + e->d_name).c_str());
  }
  closedir(d);
}

std::string absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + dir : dir;
}

}  // namespace

bool kv_lock_data_dir() {
  if (dataLock >= 0) return true;
  const std::string dir = kv_data_dir();
  if (!kv_ensure_data_dir()) {
    std::fprintf(stderr, "cannot make %s: %s\n", absolute(dir).c_str(), std::strerror(errno));
    return false;
  }
  const int fd = open((dir + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const int error = fd < 0 ? errno : flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
  if (error != 0) {
    if (fd >= 0) close(fd);
    if (error == EWOULDBLOCK) {
      std::fprintf(stderr, "another program is using %s; only one may run on it at a time\n", absolute(dir).c_str());
      return false;
    }
    std::fprintf(stderr, "cannot lock %s (%s): running without the lock\n", absolute(dir).c_str(), std::strerror(error));
    return true;
  }
  dataLock = fd;
  removeStaleTemporaries(dir);
  return true;
}

void kv_unlock_data_dir() {
  if (dataLock < 0) return;
  close(dataLock);
  dataLock = -1;
}
