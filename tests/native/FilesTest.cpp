#include "native/Files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "native/Saves.h"
#include "native/Settings.h"
#include "support/Expect.h"
#include "WorkDir.h"

namespace fs = std::filesystem;

namespace {

ArrayRef<int8_t> bytesOf(const std::string& s) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(s.size()));
  for (size_t i = 0; i < s.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(s[i]);
  return a;
}

std::string text(const ArrayRef<int8_t>& a) {
  return a ? std::string(reinterpret_cast<const char*>(a->data), static_cast<size_t>(a->length)) : "<null>";
}

using Files = WorkDirTest;

TEST_F(Files, ReadBackWhatWasWritten) {
  for (std::string data : {std::string(), std::string("x"), std::string("a\0b\xFF", 4), std::string(70000, 'q')}) {
    ASSERT_EQ(native_file_write("f", reinterpret_cast<const int8_t*>(data.data()), static_cast<int32_t>(data.size())), 1);
    ArrayRef<int8_t> back = kv_read_file("f");
    ASSERT_NE(back, nullptr) << data.size();
    EXPECT_EQ(text(back), data);
  }
}

TEST_F(Files, FailuresReadAsNullAndWriteAsZero) {
  fs::create_directory("dir");
  EXPECT_EQ(kv_read_file("missing"), nullptr);
  EXPECT_EQ(kv_read_file("dir"), nullptr);
  const int8_t b[1] = {1};
  EXPECT_EQ(native_file_write("dir", b, 1), 0);
  EXPECT_EQ(native_file_write("no/such/dir/f", b, 1), 0);
  EXPECT_EQ(native_file_write("f", b, -1), 0);
}

// Nothing longer than the bound is read, or even allocated: the files here are sparse, so only
// a read would cost memory.
TEST_F(Files, AFileLongerThanItsBoundIsRefusedUnread) {
  constexpr int64_t MAX = NATIVE_FILE_MAX_BYTES;
  struct {
    int64_t size;
    int32_t bound;
    kv_read_status status;
  } rows[] = {
      {10, 10, kv_read_status::read},
      {11, 10, kv_read_status::too_large},
      {MAX, MAX, kv_read_status::read},
      {MAX + 1, NATIVE_FILE_MAX_BYTES, kv_read_status::too_large},
      {int64_t{1} << 30, NATIVE_FILE_MAX_BYTES, kv_read_status::too_large},
      {(int64_t{1} << 32) + 5, INT32_MAX, kv_read_status::too_large},
  };
  for (const auto& r : rows) {
    put("f", "");
    fs::resize_file("f", static_cast<uintmax_t>(r.size));
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    kv_read_status status = kv_read_status::unreadable;
    ArrayRef<int8_t> bytes = kv_read_file("f", r.bound, &status);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(status, r.status) << r.size;
    EXPECT_EQ(bytes != nullptr, r.status == kv_read_status::read) << r.size;
    if (r.size > MAX) {
      EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes more at the peak, " << r.size;
    }
  }
  kv_read_status status = kv_read_status::read;
  EXPECT_EQ(kv_read_file("missing", 10, &status), nullptr);
  EXPECT_EQ(status, kv_read_status::missing);
  fs::create_directory("dir");
  EXPECT_EQ(kv_read_file("dir", 10, &status), nullptr);
  EXPECT_EQ(status, kv_read_status::unreadable);
  // The settings file has the same bound, and says once that it is not read.
  fs::create_directory("data");
  put("data/settings", "device=1\n");
  EXPECT_EQ(kv_settings::load().get("device"), "1");
  fs::resize_file("data/settings", uintmax_t{1} << 30);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(kv_settings::load().has("device"));
  EXPECT_FALSE(kv_settings::load().has("device"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "settings data/settings is longer than " + std::to_string(MAX) + " bytes and is not read\n");
}

// The device full only reports the loss when the buffered data is flushed.
TEST_F(Files, FullDiskIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  std::string data(100, 'z');
  EXPECT_EQ(native_file_write("/dev/full", reinterpret_cast<const int8_t*>(data.data()), 100), 0);
}

// A counting stand-in for the system's sync: what each call was given ("file" or "folder", and
// "elsewhere" for a folder that is not dir/) and what dir/target held at that moment.
class Syncs : public WorkDirTest {
 protected:
  void SetUp() override {
    WorkDirTest::SetUp();
    fs::create_directory("dir");
    seen.clear();
    failing = false;
    kv_fsync = counting;
  }
  void TearDown() override {
    kv_fsync = ::fsync;
    unsetenv("KV_FAIL");
    WorkDirTest::TearDown();
  }
  static int counting(int fd) {
    struct stat st{}, dir{};
    std::string what = "?";
    if (fstat(fd, &st) == 0) what = S_ISDIR(st.st_mode) ? "folder" : "file";
    if (what == "folder" && (stat("dir", &dir) != 0 || dir.st_ino != st.st_ino)) what += " elsewhere";
    seen.push_back(what + " " + (fs::exists("dir/target") ? contents("dir/target") : "-"));
    if (failing) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  }
  static inline std::vector<std::string> seen;
  static inline bool failing = false;
};

// A sync that fails (the disk could not make the data durable) fails the write, whether the
// system reports it or KV_FAIL=fsync stands for it; a replaced file then keeps its old contents.
TEST_F(Syncs, AWriteWhoseSyncFailsReportsFailure) {
  const std::string data = "new!";
  const auto* b = reinterpret_cast<const int8_t*>(data.data());
  for (const char* how : {"the system", "KV_FAIL"}) {
    SCOPED_TRACE(how);
    put("dir/target", "old");
    seen.clear();
    failing = std::string(how) == "the system";
    if (!failing) setenv("KV_FAIL", "fsync", 1);
    EXPECT_EQ(native_file_write("dir/plain", b, 4), 0);
    EXPECT_FALSE(kv_replace_file("dir/target", b, 4));
    EXPECT_EQ(contents("dir/target"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator("dir"), fs::directory_iterator()), 2);
    if (failing) {
      EXPECT_EQ(seen, (std::vector<std::string>{"file old", "file old"}));
    }
    failing = false;
    unsetenv("KV_FAIL");
    EXPECT_EQ(native_file_write("dir/plain", b, 4), 1);
    EXPECT_EQ(contents("dir/plain"), data);
  }
}

// The new contents are synced before the rename, and the folder after it: a crash at any point
// leaves the old file or the new one, never a name without its data.
TEST_F(Syncs, ReplacingAFileSyncsItThenItsFolderAfterTheRename) {
  put("dir/target", "old");
  const std::string data = "new";
  ASSERT_TRUE(kv_replace_file("dir/target", reinterpret_cast<const int8_t*>(data.data()), 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"file old", "folder new"}));
  // A plain write syncs the file once.
  seen.clear();
  ASSERT_EQ(native_file_write("dir/plain", reinterpret_cast<const int8_t*>(data.data()), 3), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"file new"}));
}

TEST_F(Files, AssetPathRefusesEscapes) {
  struct Case {
    std::u16string name;
    const char* path;  // null: refused
  } cases[] = {
      {u"data.bin", "app/native/assets/data.bin"},
      {u"fonts/big.png", "app/native/assets/fonts/big.png"},
      {u"a..b/c", "app/native/assets/a..b/c"},
      {u"../settings", nullptr},
      {u"fonts/../../x", nullptr},
      {u"fonts/..", nullptr},
      {u"/etc/passwd", nullptr},
      {u"", nullptr},
      {u"\u012E\u012E/x", nullptr},  // low bytes are ".."
      {u"a\u012Fb", nullptr},        // low byte is '/'
      {std::u16string(u"a\0b", 3), nullptr},
  };
  for (const Case& c : cases) {
    std::string path = "stale";
    bool ok = native_asset_path(lang_String::fromUtf16(c.name).get(), path);
    EXPECT_EQ(ok, c.path != nullptr) << path;
    EXPECT_EQ(path, c.path ? c.path : "");
  }
  setenv("KV_ASSET_DIR", "/opt/game/assets", 1);
  std::string path;
  EXPECT_TRUE(native_asset_path(S("x.png").get(), path));
  EXPECT_EQ(path, "/opt/game/assets/x.png");
}

using Saves = WorkDirTest;

TEST_F(Saves, SlotIsWrittenThroughATemporaryFileAndRenamed) {
  // The data directory is made when missing.
  ASSERT_TRUE(native_save_write(2, bytesOf("XXhelloXX").get(), 2, 5));
  EXPECT_EQ(contents("data/save2"), "hello");
  EXPECT_FALSE(fs::exists("data/save2.tmp"));
  ASSERT_TRUE(native_save_write(2, bytesOf("XXbye").get(), 2, 3));  // up to the last byte
  EXPECT_EQ(text(native_save_read(2)), "bye");
  ASSERT_TRUE(native_save_write(2, bytesOf("").get(), 0, 0));
  ArrayRef<int8_t> empty = native_save_read(2);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length, 0);
}

TEST_F(Saves, MissingSlotReadsAsNull) {
  EXPECT_EQ(native_save_read(1), nullptr);
  fs::create_directory("data");
  EXPECT_EQ(native_save_read(1), nullptr);
}

// Every way the new save can fail keeps the old one byte for byte and leaves nothing beside it.
TEST_F(Saves, FailedWriteLeavesTheOldSaveIntact) {
  const std::string old("old\0save", 8);
  struct Case {
    const char* what;
    const char* fail;  // KV_FAIL
    int32_t offset, length;
  } cases[] = {
      {"the sync fails", "fsync", 0, 4},
      {"range outside the data", "", 2, 4},
      {"one byte past the data", "", 1, 4},
      {"negative length", "", 0, -1},
  };
  for (const Case& c : cases) {
    fs::remove_all("data");
    fs::create_directory("data");
    put("data/save1", old);
    setenv("KV_FAIL", c.fail, 1);
    EXPECT_FALSE(native_save_write(1, bytesOf("new!").get(), c.offset, c.length)) << c.what;
    unsetenv("KV_FAIL");
    EXPECT_EQ(contents("data/save1"), old) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator("data"), fs::directory_iterator()), 1) << c.what;
  }
}

// A save that fills the disk leaves no partial file to crowd out the next save. The disk is a
// small tmpfs mounted in a mount namespace of a child process.
TEST_F(Saves, AFullDiskKeepsTheOldSaveAndRoomForTheNext) {
  fs::create_directory("small");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (unshare(flags) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("kvsmall", "small", "tmpfs", 0, "size=64k") != 0) {
      _exit(77);
    }
    setenv("KV_DATA_DIR", "small", 1);
    const std::string big(48 * 1024, 'b');
    int bad = 0;
    if (!native_save_write(1, bytesOf(big).get(), 0, static_cast<int32_t>(big.size()))) bad |= 1;
    // Two copies do not fit: the second fails, the first stays whole.
    if (native_save_write(1, bytesOf(big + "!").get(), 0, static_cast<int32_t>(big.size() + 1))) bad |= 2;
    if (contents("small/save1") != big) bad |= 4;
    if (std::distance(fs::directory_iterator("small"), fs::directory_iterator()) != 1) bad |= 8;
    if (!native_save_write(2, bytesOf("next").get(), 0, 4) || contents("small/save2") != "next") bad |= 16;
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a tmpfs in a namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 first save, 2 overfull save, 4 old save, 8 leftovers, 16 next save";
}

// Two writers of one slot: every write succeeds and the slot always holds one of them whole.
TEST_F(Saves, TwoWritersOfOneSlotNeverCorruptIt) {
  const std::string a(40000, 'a'), b(30000, 'b');
  std::atomic<int> failures{0};
  auto writer = [&failures](const std::string& what) {
    ArrayRef<int8_t> bytes = bytesOf(what);
    for (int i = 0; i < 60; ++i) {
      if (!native_save_write(4, bytes.get(), 0, bytes->length)) ++failures;
    }
  };
  ASSERT_TRUE(native_save_write(4, bytesOf(a).get(), 0, static_cast<int32_t>(a.size())));
  std::thread first(writer, a), second(writer, b);
  int torn = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string now = text(native_save_read(4));
    if (now != a && now != b) ++torn;
  }
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn, 0);
  const std::string last = contents("data/save4");
  EXPECT_TRUE(last == a || last == b) << last.size();
  EXPECT_EQ(std::distance(fs::directory_iterator("data"), fs::directory_iterator()), 1);
}

TEST_F(Saves, DataDirectoryCanBeMoved) {
  setenv("KV_DATA_DIR", "state/deep", 1);
  ASSERT_TRUE(native_save_write(3, bytesOf("s3").get(), 0, 2));
  EXPECT_EQ(contents("state/deep/save3"), "s3");
}

}  // namespace
