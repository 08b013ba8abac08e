#include "native/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "native/Saves.h"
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

// The device full only reports the loss when the buffered data is flushed.
TEST_F(Files, FullDiskIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  std::string data(100, 'z');
  EXPECT_EQ(native_file_write("/dev/full", reinterpret_cast<const int8_t*>(data.data()), 100), 0);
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
  ASSERT_TRUE(native_save_write(2, bytesOf("bye").get(), 0, 3));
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

// Every way the new save can fail keeps the old one byte for byte.
TEST_F(Saves, FailedWriteLeavesTheOldSaveIntact) {
  const std::string old("old\0save", 8);
  struct Case {
    const char* what;
    void (*arrange)();
    int32_t offset, length;
  } cases[] = {
      {"temporary name is a directory", [] { fs::create_directory("data/save1.tmp"); }, 0, 4},
      {"disk full", [] { fs::create_symlink("/dev/full", "data/save1.tmp"); }, 0, 4},
      {"range outside the data", [] {}, 2, 4},
      {"negative length", [] {}, 0, -1},
  };
  for (const Case& c : cases) {
    fs::remove_all("data");
    fs::create_directory("data");
    put("data/save1", old);
    c.arrange();
    EXPECT_FALSE(native_save_write(1, bytesOf("new!").get(), c.offset, c.length)) << c.what;
    EXPECT_EQ(contents("data/save1"), old) << c.what;
  }
}

TEST_F(Saves, DataDirectoryCanBeMoved) {
  setenv("KV_DATA_DIR", "state/deep", 1);
  ASSERT_TRUE(native_save_write(3, bytesOf("s3").get(), 0, 2));
  EXPECT_EQ(contents("state/deep/save3"), "s3");
}

}  // namespace
