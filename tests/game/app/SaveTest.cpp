// The save slots byte for byte, the application's save and load drivers over them, and the
// datum factory's table.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Platform.h"
#include "game/app/Main.h"
#include "game/screens/Tutorial.h"
#include "game/app/Storage.h"
#include "game/screens/Story.h"
#include "social/service/SocialService.h"
#include "support/Expect.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the save slots from both ends: the exact bytes storage writes and accepts, and what the
// application's load and save drivers make of good, old and damaged files. The fixture gives every
// test an empty temporary save folder through KV_DATA_DIR, a 1024-byte storage and cleared load
// state. Tests place raw bytes in a slot, install a story in the datum table, run loadState or
// saveState, then compare globals and files. A load has to come before a save, because saveState
// writes nothing until then. The datum factory test at the end uses no fixture.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that already holds the
    // whole pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-saves-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    setenv("KV_DATA_DIR", (dir.string() + "/").c_str(), 1);
    app = new velmarch_Main();
    velmarch_Main::storage = new velmarch_Storage(1024);
    velmarch_Main::loaded = false;
    velmarch_GameShell::flags = 0;
    // The volumes are process-wide, so the values found here are put back in TearDown; otherwise
    // one test's 60 or 7 would leak into the next.
    savedVolumes[0] = kivo_Platform::volumes[0];
    savedVolumes[1] = kivo_Platform::volumes[1];
  }
  void TearDown() override {
    kivo_Platform::volumes[0] = savedVolumes[0];
    kivo_Platform::volumes[1] = savedVolumes[1];
    // These are statics that outlive the fixture. Left set, they would keep this test's story,
    // storage and datum table alive into the next test.
    velmarch_Story::instance = nullptr;
    velmarch_Main::storage = nullptr;
    velmarch_Main::loaded = false;
    kivo_Datum::table = nullptr;
    app = nullptr;
    unsetenv("KV_DATA_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path slotPath(int slot) const { return dir / ("save" + std::to_string(slot)); }
  std::filesystem::path damagedPath(int slot) const { return dir / ("save" + std::to_string(slot) + ".damaged"); }
  // A missing file gives an empty vector, the same as an empty file, so tests that care about the
  // difference ask std::filesystem::exists.
  static Bytes slot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Bytes slot(int n) const { return slot(slotPath(n)); }
  // Replaces whatever the slot held. The stream is a temporary, closed at the end of the
  // statement, so the bytes are in the file before the next read.
  void putSlot(int n, const Bytes& b) const {
    std::ofstream(slotPath(n), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Reading also sets storage->version, which the tests check right after: -1 for no file, 0 for a
  // refused file or the old layout, otherwise the version byte from the body.
  bool readable(int n) { return velmarch_Main::storage->read(n) != nullptr; }

  // A data table whose datum 130 is a story of `regions` regions.
  Ref<velmarch_Story> installStory(int32_t regions) {
    Ref<velmarch_Story> story = new velmarch_Story();
    // The length of scores is the story's region count as far as these tests go: with 3, progress
    // bytes 0 to 2 of the old layout are accepted and 3 is refused.
    story->scores = Array<int16_t>::make(regions);
    kivo_Datum::table = Array<kivo_Datum__ref>::make(velmarch_Story::DATUM + 1);
    (*kivo_Datum::table)[velmarch_Story::DATUM] = story;
    return story;
  }

  std::filesystem::path dir;
  Ref<velmarch_Main> app;
  int32_t savedVolumes[2] = {};
};

// Numbers are big-endian. Magic fa ce, then the framed length 0x0015 = 21 including the header,
// then four checksum bytes. The body starts at byte 8: version 3, volumes 0x3c = 60 and 0x50 = 80,
// flags 0x0c = 12, progress 2, score count 0x0003, and the scores 80, 60 and 0 in two bytes each.
// That is 8 + 5 + 2 + 6 = 21.
const Bytes GOLDEN_PROGRESS = {0xfa, 0xce, 0x00, 0x15, 0xcb, 0x63, 0x8d, 0x47, 0x03, 0x3c, 0x50,
                               0x0c, 0x02, 0x00, 0x03, 0x00, 0x50, 0x00, 0x3c, 0x00, 0x00};

// Slot 3 with an empty list, empty texts, times 0 and value 0.
const Bytes GOLDEN_FRESH_SOCIAL = [] {
  // Length 0x27 = 39. Byte 8 is the storage's version 3 and byte 9 the social block's own version
  // 1. The 29 zeros after them are two 8-byte times, the final value byte, and 12 bytes for the
  // empty list and five null texts.
  Bytes b = {0xfa, 0xce, 0x00, 0x27, 0x46, 0x41, 0x76, 0xcb, 0x03, 0x01};
  b.resize(39, 0);
  return b;
}();

TEST_F(SaveTest, ProgressIsWrittenAsTheKnownBytesAndReadBack) {
  Ref<velmarch_Story> story = installStory(3);
  // No slot exists yet, so this load only brings fresh values, but without it the saveState below
  // would write nothing.
  velmarch_Main::loadState();
  kivo_Platform::setVolume(0, 60);
  kivo_Platform::setVolume(1, 80);
  velmarch_GameShell::flags = 12;
  story->progress = 2;
  (*story->scores)[0] = 80;
  (*story->scores)[1] = 60;
  velmarch_GameShell::saveState();
  EXPECT_EQ(slot(1), GOLDEN_PROGRESS);
  // The web-service client's block, framed in slot 3.
  kivo_util_ByteArrayBuffer* social = velmarch_Main::storage->read(3);
  ASSERT_NE(social, nullptr);
  // read leaves the buffer just past the storage's version byte, so the first byte here belongs to
  // the social block.
  EXPECT_EQ(social->readByte(), 1) << "its version";
  EXPECT_FALSE(std::filesystem::exists(slotPath(2)));

  // Every saved value is changed first, so the checks after the second load can pass only if the
  // slot restored them.
  kivo_Platform::setVolume(0, 10);
  kivo_Platform::setVolume(1, 20);
  velmarch_GameShell::flags = 0;
  story->reset();
  velmarch_Main::loadState();
  EXPECT_EQ(kivo_Platform::getVolume(0), 60);
  EXPECT_EQ(kivo_Platform::getVolume(1), 80);
  EXPECT_EQ(velmarch_GameShell::flags, 12);
  EXPECT_EQ(story->progress, 2);
  EXPECT_EQ(std::vector<int16_t>(story->scores->data, story->scores->data + 3), (std::vector<int16_t>{80, 60, 0}));
}

TEST_F(SaveTest, TheSocialBlockFramesAsTheKnownBytes) {
  // begin hands out a buffer that already accounts for the header and the version byte; the caller
  // writes only its own block, and commit frames it into the slot.
  kivo_util_ByteArrayBuffer* out = velmarch_Main::storage->begin();
  out->writeByte(1);
  out->writeIntArray(Array<int32_t>::make(0).get());
  for (int i = 0; i < 2; ++i) out->writeString(nullptr);
  out->writeLong(0);
  for (int i = 0; i < 3; ++i) out->writeString(nullptr);
  out->writeLong(0);
  out->writeByte(0);
  ASSERT_TRUE(velmarch_Main::storage->commit(3));
  EXPECT_EQ(slot(3), GOLDEN_FRESH_SOCIAL);
  EXPECT_TRUE(readable(3));
  EXPECT_EQ(velmarch_Main::storage->version, 3);
}

TEST_F(SaveTest, AnyFlippedOrCutByteRejectsTheSlot) {
  putSlot(1, GOLDEN_PROGRESS);
  ASSERT_TRUE(readable(1));
  for (size_t i = 0; i < GOLDEN_PROGRESS.size(); ++i) {
    Bytes b = GOLDEN_PROGRESS;
    // Covers each part of the frame in turn. Flipping byte 3, for instance, turns length 0x15 into
    // 0x4f = 79, past the 21 bytes in the file; flipping a body byte leaves the length right and
    // the checksum wrong.
    b[i] ^= 0x5A;
    putSlot(1, b);
    EXPECT_FALSE(readable(1)) << "byte " << i;
    EXPECT_EQ(velmarch_Main::storage->version, 0);
    putSlot(1, Bytes(GOLDEN_PROGRESS.begin(), GOLDEN_PROGRESS.begin() + static_cast<long>(i)));
    EXPECT_FALSE(readable(1)) << "cut at " << i;
  }
  // Bytes after the framed length are not part of the body.
  Bytes longer = GOLDEN_PROGRESS;
  longer.insert(longer.end(), {1, 2, 3});
  putSlot(1, longer);
  kivo_util_ByteArrayBuffer* in = velmarch_Main::storage->read(1);
  ASSERT_NE(in, nullptr);
  // The limit is the framed length with the header counted, not the file's 24 bytes.
  EXPECT_EQ(in->getLimit(), 21);
}

TEST_F(SaveTest, ShortAndOddFilesAreRejectedAndTheOldLayoutOnlyInSlotOne) {
  // The smallest acceptable frame is 9 bytes: the 8-byte header and a version byte. A file that is
  // present but refused reports version 0.
  struct {
    const char* what;
    Bytes bytes;
  } rows[] = {
      {"1 byte", {0xfa}},
      {"7 bytes", {0xfa, 0xce, 0, 7, 0, 0, 0}},
      {"header only", {0xfa, 0xce, 0, 8, 0, 0, 0, 0}},
      {"length past the file", {0xfa, 0xce, 0, 12, 0, 0, 0, 0, 3, 0}},
      {"length below 9", {0xfa, 0xce, 0, 4, 0, 0, 0, 0, 3, 1, 2}},
      {"bad magic", {0xfa, 0xcf, 0, 9, 0x7c, 0x3a, 0x4a, 0x2b, 3}},
  };
  for (const auto& r : rows) {
    putSlot(3, r.bytes);
    EXPECT_FALSE(readable(3)) << r.what;
    EXPECT_EQ(velmarch_Main::storage->version, 0) << r.what;
  }
  std::filesystem::remove(slotPath(3));
  EXPECT_FALSE(readable(3));
  EXPECT_EQ(velmarch_Main::storage->version, -1);

  // The old layout has no frame: a 0x01 byte, then progress. read accepts it in slot 1 alone and
  // leaves the buffer at the progress byte. It needs both bytes, so a lone 0x01 is refused.
  putSlot(1, {0x01, 0x03});
  kivo_util_ByteArrayBuffer* in = velmarch_Main::storage->read(1);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(velmarch_Main::storage->version, 0);
  EXPECT_EQ(in->readByte(), 3);
  putSlot(3, {0x01, 0x03});
  EXPECT_FALSE(readable(3));
  putSlot(1, {0x01});
  EXPECT_FALSE(readable(1));
}

TEST_F(SaveTest, LoadingTakesEachLayoutAndAnythingBadStartsFresh) {
  const Bytes v3Body = {0x03, 40, 50, 0x00, 2, 0, 3, 0, 70, 0, 60, 0, 0};
  // Wraps a body as storage does: magic, length, checksum over everything from byte 8, most
  // significant byte first. Only the low length byte is filled in, so a body may have at most 247
  // bytes. The checksum comes from the storage's own crc object, so these rows test the layouts,
  // while the golden bytes pin the checksum itself.
  auto framed = [](Bytes body) {
    Ref<velmarch_Storage> s = new velmarch_Storage(64);
    Bytes out(8 + body.size(), 0);
    out[0] = 0xfa;
    out[1] = 0xce;
    out[3] = static_cast<uint8_t>(out.size());
    for (size_t i = 0; i < body.size(); ++i) out[8 + i] = body[i];
    ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(out.size()));
    for (size_t i = 0; i < out.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(out[i]);
    const uint32_t crc = static_cast<uint32_t>(s->crc->update(a.get(), 8, a->length - 8));
    for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return out;
  };
  Bytes truncated = v3Body;
  // Eight bytes end halfway through the first score although the count says 3. The volumes and
  // flags come before the break and are kept, hence flags 0 and music 40 in its row, while
  // progress and scores start fresh.
  truncated.resize(8);
  // A slot that is there but not taken is reported in one line and kept beside the slot.
  constexpr bool TAKEN = false, SET_ASIDE = true;
  // Flags of -1 and music of 7 mark rows where no settings were read: -1 is the fresh value and 7
  // the volume set before each load. Versions 1 and 2 gain flag 2, so 0x05 becomes 0x07 and 0x00
  // becomes 2; version 3 keeps 0x00. Layouts without scores give 50 to each region won, so
  // progress 2 yields {50, 50, 0}. The flags byte is signed, so 0x80 loads as -128.
  struct {
    const char* what;
    std::optional<Bytes> file;
    int32_t flags, music, progress;
    std::vector<int16_t> scores;
    bool aside;
  } rows[] = {
      {"missing", std::nullopt, -1, 7, 0, {0, 0, 0}, TAKEN},
      {"old layout", Bytes{0x01, 0x02}, -1, 7, 2, {50, 50, 0}, TAKEN},
      {"old layout, nothing won", Bytes{0x01, 0x00}, -1, 7, 0, {0, 0, 0}, TAKEN},
      // The old layout is the progress byte alone, naming a region of the story.
      {"old layout, past the last region", Bytes{0x01, 0x03}, -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"old layout, negative", Bytes{0x01, 0x80}, -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"old layout, a byte too many", Bytes{0x01, 0x02, 0x00}, -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"v1", framed({0x01, 40, 50, 0x05, 2}), 0x07, 40, 2, {50, 50, 0}, TAKEN},
      {"v2, mask 2 clear", framed({0x02, 40, 50, 0x00, 1, 0, 1, 0, 90}), 2, 40, 1, {90, 0, 0}, TAKEN},
      {"v3", framed(v3Body), 0, 40, 2, {70, 60, 0}, TAKEN},
      {"v3 cut short", framed(truncated), 0, 40, 0, {0, 0, 0}, SET_ASIDE},
      {"flags 0x80", framed({0x03, 40, 50, 0x80, 0, 0, 0}), -128, 40, 0, {0, 0, 0}, TAKEN},
      {"unknown version", framed({0x04, 40, 50, 0x00, 2, 0, 0}), -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"damaged", Bytes{0xfa, 0xce, 0, 8, 0, 0, 0, 0}, -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"flipped", [&] { Bytes b = framed(v3Body); b[12] ^= 1; return b; }(), -1, 7, 0, {0, 0, 0}, SET_ASIDE},
      {"foreign", Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}, -1, 7, 0, {0, 0, 0}, SET_ASIDE},
  };
  for (const auto& r : rows) {
    Ref<velmarch_Story> story = installStory(3);
    kivo_Platform::volumes[0] = 7;
    velmarch_GameShell::flags = 0;
    std::error_code ec;
    std::filesystem::remove(slotPath(1), ec);
    // An older damaged slot is replaced by the newer one.
    putSlot(1, {0xde, 0xad});
    // The rename also overwrites what the previous row set aside, so each row starts with de ad in
    // the damaged file.
    std::filesystem::rename(slotPath(1), damagedPath(1));
    if (r.file) putSlot(1, *r.file);
    testing::internal::CaptureStderr();
    KV_EXPECT_NO_THROW(velmarch_Main::loadState());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(velmarch_GameShell::flags, r.flags) << r.what;
    EXPECT_EQ(kivo_Platform::volumes[0], r.music) << r.what;
    EXPECT_EQ(story->progress, r.progress) << r.what;
    EXPECT_EQ(std::vector<int16_t>(story->scores->data, story->scores->data + 3), r.scores) << r.what;
    if (r.aside) {
      // rfind with position 0 matches only at the start, so this checks a prefix.
      EXPECT_EQ(said.rfind("save slot 1 ", 0), 0u) << r.what << ": " << said;
      EXPECT_NE(said.find(damagedPath(1).string()), std::string::npos) << r.what << ": " << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << r.what << ": " << said;
      EXPECT_FALSE(std::filesystem::exists(slotPath(1))) << r.what;
      EXPECT_EQ(slot(damagedPath(1)), *r.file) << r.what;
      // The next save writes a fresh slot and leaves the damaged one where it is.
      velmarch_GameShell::saveState();
      EXPECT_TRUE(readable(1)) << r.what;
      EXPECT_EQ(slot(damagedPath(1)), *r.file) << r.what;
    } else {
      EXPECT_EQ(said, "") << r.what;
      // An accepted or missing slot must leave the older damaged file alone, and loading must not
      // rewrite the slot, even one in an old layout.
      EXPECT_EQ(slot(damagedPath(1)), (Bytes{0xde, 0xad})) << r.what;
      if (r.file) {
        EXPECT_EQ(slot(slotPath(1)), *r.file) << r.what;
      }
    }
    velmarch_Main::loaded = false;
  }
}

// A slot longer than the storage holds is refused before it is read: a sparse gigabyte costs
// no memory.
TEST_F(SaveTest, AnOversizedSlotIsRefusedUnreadAndKeptAside) {
  Ref<velmarch_Story> story = installStory(3);
  // 1025 is one byte past the storage's 1024, the smallest size to refuse. The valid frame at the
  // front shows that the file's size alone decides.
  for (const auto size : {std::uintmax_t{1} << 30, std::uintmax_t{1025}}) {
    putSlot(1, GOLDEN_PROGRESS);
    std::filesystem::resize_file(slotPath(1), size);
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    testing::internal::CaptureStderr();
    velmarch_Main::loadState();
    const std::string said = testing::internal::GetCapturedStderr();
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark in kilobytes on Linux, so reading the gigabyte even briefly
    // would show; 32 * 1024 allows 32 MiB of unrelated growth.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes more at the peak, " << size;
    EXPECT_EQ(story->progress, 0);
    EXPECT_NE(said.find("is longer than the 1024 bytes a save holds"), std::string::npos) << said;
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(damagedPath(1), ec), size);
    velmarch_Main::loaded = false;
  }
  // A slot of the whole capacity is read.
  Bytes full = GOLDEN_PROGRESS;
  // The frame still says 21 bytes, so the zeros after it are ignored and progress 2 is loaded.
  full.resize(1024, 0);
  putSlot(1, full);
  velmarch_Main::loadState();
  EXPECT_EQ(story->progress, 2);
}

TEST_F(SaveTest, NothingIsSavedBeforeLoadingAndAFailedSaveKeepsTheOldSlot) {
  Ref<velmarch_Story> story = installStory(3);
  velmarch_GameShell::saveState();
  app->onPause();
  EXPECT_FALSE(std::filesystem::exists(slotPath(1)));

  putSlot(1, GOLDEN_PROGRESS);
  velmarch_Main::loadState();
  story->progress = 3;
  // A save that does not fit the buffer, then one whose file cannot be made.
  velmarch_Main::storage = new velmarch_Storage(16);
  velmarch_GameShell::saveState();
  EXPECT_EQ(slot(1), GOLDEN_PROGRESS);
  velmarch_Main::storage = new velmarch_Storage(1024);
  setenv("KV_FAIL", "fsync", 1);
  velmarch_GameShell::saveState();
  unsetenv("KV_FAIL");
  EXPECT_EQ(slot(1), GOLDEN_PROGRESS);
  velmarch_GameShell::saveState();
  // Byte 12 is the progress: 8 header bytes, then version, two volumes and flags. It shows that
  // saving works again once the failure is lifted.
  EXPECT_EQ(slot(1)[12], 3);

  kivo_util_ByteArrayBuffer* out = velmarch_Main::storage->begin();
  KV_EXPECT_THROW(for (int i = 0; i < 1100; ++i) out->writeByte(i), lang_RuntimeException);
}

TEST_F(SaveTest, ADamagedSocialSlotLosesNothingOfTheProgress) {
  putSlot(1, GOLDEN_PROGRESS);
  // In turn: a length below the minimum of 9, a bare version byte under a made-up checksum, and a
  // social slot cut to 20 of its 39 bytes. Slot 1 is written once, before the loop, so it must
  // also survive each load.
  for (const Bytes& bad : {Bytes{0xfa, 0xce, 0, 8, 0, 0, 0, 0}, Bytes{0xfa, 0xce, 0, 9, 0xde, 0xad, 0xbe, 0xef, 3},
                           Bytes(GOLDEN_FRESH_SOCIAL.begin(), GOLDEN_FRESH_SOCIAL.begin() + 20)}) {
    Ref<velmarch_Story> story = installStory(3);
    putSlot(3, bad);
    KV_EXPECT_NO_THROW(velmarch_Main::loadState());
    ASSERT_NE(social_SocialService::instance, nullptr);
    EXPECT_EQ(story->progress, 2);
    EXPECT_EQ(velmarch_GameShell::flags, 12);
  }
}

TEST_F(SaveTest, AStoryDatumThatIsNotTheStoryIsAClearError) {
  installStory(3);
  (*kivo_Datum::table)[velmarch_Story::DATUM] = new kivo_Datum();
  KV_EXPECT_THROW(velmarch_Main::loadState(), lang_IllegalStateException);
}

TEST(DatumFactory, EveryClassOfTheTableAndAClearErrorForAnyOther) {
  Ref<velmarch_Main> app = new velmarch_Main();
  const std::map<int32_t, std::string> built = {
      {3, "kivo_Curve"}, {5, "kivo_BitmapFont"}, {6, "kivo_SystemFont"}, {7, "kivo_FontManager"},
      {20, "velmarch_Story"}, {26, "velmarch_SoundEffect"}, {27, "velmarch_ComplexEffect"},
      {29, "velmarch_SpriteShape"}, {31, "velmarch_TextShape"}, {32, "velmarch_Animation"},
      {33, "velmarch_Messages"}, {8, "kivo_iap_Inventory"}, {11, "social_About"}, {12, "social_AgeGate"},
      {14, "social_FacebookPost"}, {15, "social_Gallery"}, {21, "velmarch_Level"}, {22, "velmarch_Card"},
      {23, "velmarch_Deck"}, {24, "velmarch_Bestiary"}, {25, "velmarch_AIStrategy"}, {18, "velmarch_Tutorial"},
      {19, "velmarch_Duel"}};
  // The range runs past both ends of the table, so the gaps, the negative identifier and those
  // above 33 must all reach the error branch.
  for (int32_t id = -1; id <= 40; ++id) {
    auto found = built.find(id);
    if (found != built.end()) {
      kivo_Datum__ref made = app->createDatum(id);
      ASSERT_NE(made, nullptr) << id;
      EXPECT_STREQ(made->getClass()->name(), found->second.c_str()) << id;
      // The first object is still held while the second is made, so equal addresses could only
      // mean a shared object.
      EXPECT_NE(made.get(), app->createDatum(id).get()) << "a new object every call";
      continue;
    }
    std::string message;
    try {
      app->createDatum(id);
    } catch (lang_IllegalArgumentException* e) {
      // The exception is thrown as a pointer; the Ref holds it while its message is read and
      // releases it afterwards. If nothing is thrown, message stays empty and the comparison below
      // fails.
      Ref<lang_IllegalArgumentException> guard(e);
      message = e->getMessage()->toUtf8();
    }
    EXPECT_EQ(message, "no datum class has the identifier " + std::to_string(id));
  }
  velmarch_Tutorial::instance = nullptr;  // the tutorial made above became the instance
}

// The story map's strip is loaded with the saved progress, under the loading picture, so the
// map's first entry has nothing left to load.
TEST_F(SaveTest, LoadingTheProgressLoadsTheStoryMapsStrip) {
  Ref<velmarch_Story> story = installStory(3);
  // An empty id list lets the strip load without any image data, so a non-null mapImages shows
  // only that loadState ran the loading step.
  story->mapImageIds = Array<int16_t>::make(0);
  EXPECT_EQ(story->mapImages, nullptr);
  velmarch_Main::loadState();
  EXPECT_NE(story->mapImages, nullptr);
}

}  // namespace
