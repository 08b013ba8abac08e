#include "native/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "native/TextConversion.h"
#include "native/platform/host.h"

namespace {

std::string prefixFromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::string dir = v && *v ? v : fallback;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// KV_FAIL=fsync stands for a disk that cannot make the data durable.
int syncFile(int fd) { return kvplat_fault("fsync") ? -1 : kv_fsync(fd); }

bool writeAll(int fd, const int8_t* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// A crash after the rename must not leave the new name pointing at an unsynced entry.
void syncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  kv_fsync(fd);
  ::close(fd);
}

bool hasDotDotComponent(const std::string& s) {
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

int (*kv_fsync)(int fd) = ::fsync;

std::string kv_asset_dir() { return prefixFromEnv("KV_ASSET_DIR", "app/native/assets/"); }

std::string kv_data_dir() { return prefixFromEnv("KV_DATA_DIR", "data/"); }

bool kv_ensure_data_dir() {
  std::string dir = kv_data_dir();
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t native_file_write(const char* path, const int8_t* bytes, int32_t n) {
  if (!path || n < 0 || (n > 0 && !bytes)) return 0;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  size_t want = static_cast<size_t>(n);
  bool ok = want == 0 || std::fwrite(bytes, 1, want, f) == want;
  // A full disk often shows only when the buffer is flushed, and the data is only safe once
  // synced: both must succeed before anyone renames this file over a good one.
  ok = std::fflush(f) == 0 && ok;
  ok = syncFile(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

int8_t* native_file_read(const char* path, int32_t* length, int32_t maxBytes, kv_read_status* status) {
  kv_read_status ignored;
  kv_read_status& why = status ? *status : ignored;
  why = kv_read_status::unreadable;
  if (!path) return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    if (errno == ENOENT) why = kv_read_status::missing;
    return nullptr;
  }
  int8_t* block = nullptr;
  struct stat st;
  // A directory opens, but has no contents to read.
  const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  const off_t size = regular ? st.st_size : -1;
  if (size > maxBytes || size > INT32_MAX) why = kv_read_status::too_large;
  if (size >= 0 && size <= maxBytes && size <= INT32_MAX) {
    block = static_cast<int8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (block && std::fread(block, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
      std::free(block);
      block = nullptr;
    }
  }
  std::fclose(f);
  if (block) {
    why = kv_read_status::read;
    if (length) *length = static_cast<int32_t>(size);
  }
  return block;
}

std::string kv_read_problem(kv_read_status status, int32_t maxBytes) {
  switch (status) {
    case kv_read_status::read: return "";
    case kv_read_status::missing: return "is missing";
    case kv_read_status::too_large: return "is longer than " + std::to_string(maxBytes) + " bytes";
    case kv_read_status::unreadable: break;
  }
  return "cannot be read";
}

ArrayRef<int8_t> kv_read_file(const std::string& path, int32_t maxBytes, kv_read_status* status) {
  int32_t n = 0;
  int8_t* block = native_file_read(path.c_str(), &n, maxBytes, status);
  if (!block) return nullptr;
  return Array<int8_t>::adopt(block, n);
}

bool kv_replace_file(const std::string& path, const int8_t* bytes, int32_t n) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  // A name of its own, made atomically beside the target: two writers of one file never share
  // a temporary, and the rename stays inside one file system.
  std::string tmp = path + ".tmp.XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes, static_cast<size_t>(n));
  ok = ok && syncFile(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // A partial temporary would hold space a later save needs.
    ::unlink(tmp.c_str());
    return false;
  }
  syncDirectoryOf(path);
  return true;
}

void kv_report_file_once(const char* kind, const std::string& path, const std::string& what) {
  static std::mutex m;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> g(m);
  if (reported.insert(path).second) std::fprintf(stderr, "%s %s %s\n", kind, path.c_str(), what.c_str());
}

bool native_asset_path(const lang_String* name, std::string& path) {
  path.clear();
  std::string plain;
  if (!native_string_to_plain_text(name, plain) || plain.empty() || plain[0] == '/' ||
      hasDotDotComponent(plain)) {
    return false;
  }
  path = kv_asset_dir() + plain;
  return true;
}
