// The shipped sounds: every item of the music and effect lists is a built file, rendered from its
// recipe byte for byte, that the program's own decoder opens with the recipe's channels, rate and
// length; and the asset utilities make a working sound of every item.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/assets/Assets.h"
#include "framework/audio/AudioHarness.h"
#include "framework/audio/SoundDecoder.h"
#include "framework/gfx/Buffer.h"
#include "framework/util/AssetLiterals.h"
#include "support/LoadedAssets.h"
#include "tools/sound/Recipe.h"

namespace {

namespace fs = std::filesystem;

const std::string ASSETS = std::string(KV_BINARY_DIR) + "/app/native/assets/";
const fs::path RECIPES = fs::path(KV_SOURCE_DIR) / "content" / "sounds";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Listed {
  bool music;
  std::string file;
};

// The files of the built music and effect lists, read by the program's list reader.
std::vector<Listed> listedSounds() {
  std::vector<Listed> out;
  for (bool music : {true, false}) {
    auto name = lang_String::fromUtf16(music ? kivo_literals::MUSIC_LIST : kivo_literals::EFFECT_LIST);
    ArrayRef<lang_String__ref> list = kivo_util_Assets::readNameList(name.get());
    if (!list) continue;
    for (int32_t i = 0; i + 1 < list->length; i += 2) out.push_back({music, (*list)[i]->toUtf8()});
  }
  return out;
}

class SoundContentTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("KV_ASSET_DIR", ASSETS.c_str(), 1); }
  void TearDown() override { unsetenv("KV_ASSET_DIR"); }
};

TEST_F(SoundContentTest, EveryListedSoundIsItsRecipeRenderedAndDecodesAsIt) {
  std::vector<Listed> listed = listedSounds();
  std::set<std::string> files;
  int music = 0;
  for (const Listed& l : listed) {
    SCOPED_TRACE(l.file);
    music += l.music;
    EXPECT_TRUE(files.insert(l.file).second) << "listed twice";
    const fs::path recipeFile = RECIPES / (fs::path(l.file).stem().string() + ".yaml");
    ASSERT_EQ(fs::path(l.file).extension(), ".ogg");
    ASSERT_TRUE(fs::exists(recipeFile)) << "no recipe";
    sound::Recipe recipe = sound::parseRecipe(readAll(recipeFile), recipeFile.filename().string());
    // Music loops: a pattern of exact length. Effects are placed tones.
    EXPECT_EQ(recipe.pattern.has_value(), l.music);

    // The build is current and deterministic: the same recipe gives the same bytes.
    const std::string built = readAll(ASSETS + l.file);
    ASSERT_FALSE(built.empty()) << "not built";
    EXPECT_TRUE(std::vector<uint8_t>(built.begin(), built.end()) == sound::buildRecipe(recipe)) << "differs from its recipe";

    const int32_t frames = static_cast<int32_t>(sound::renderRecipe(recipe).size()) / recipe.encoding.channels;
    kivo_SoundDecoder__ref d = new kivo_SoundDecoder();
    d->open(lang_String::fromUtf8(l.file).get());
    ASSERT_TRUE(d->isOpen());
    EXPECT_EQ(d->getChannels(), recipe.encoding.channels);
    EXPECT_EQ(d->getSampleRate(), recipe.encoding.sampleRate);
    EXPECT_EQ(d->getLengthInSamples(), frames);
    ArrayRef<int8_t> all = Array<int8_t>::make(d->getByteLength() + 4096);
    EXPECT_EQ(d->read(all.get(), 0, all->length), d->getByteLength());
    d->close();
  }
  EXPECT_GE(music, 1) << "the title screen plays music 0";
  EXPECT_GT(listed.size(), static_cast<size_t>(music));
  // And every recipe is listed.
  for (const auto& entry : fs::directory_iterator(RECIPES)) {
    if (entry.path().extension() != ".yaml") continue;
    EXPECT_EQ(files.count(entry.path().stem().string() + ".ogg"), 1u) << entry.path().filename() << " is not listed";
  }
}

// The asset utilities' start-up over the shipped assets, with sound on the loopback device.
class ShippedSoundsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("KV_ASSET_DIR", ASSETS.c_str(), 1);
    kivo_Buffer::USE_VBO = false;
    kivo_util_Assets::init();
  }
  void TearDown() override {
    kv_test::releaseLoadedAssets();
    kivo_Buffer::USE_VBO = true;
    EngineTest::TearDown();
  }
};

TEST_F(ShippedSoundsTest, EveryEffectIsDecodedWholeFromItsFile) {
  ASSERT_NE(kivo_util_Assets::effectNames, nullptr);
  const int32_t items = kivo_util_Assets::effectNames->length / 2;
  ASSERT_GT(items, 0);
  for (int32_t i = 0; i < items; ++i) {
    lang_String* file = (*kivo_util_Assets::effectNames)[2 * i].get();
    SCOPED_TRACE(file->toUtf8());
    kivo_SoundEffect__ref e = kv_cast<kivo_SoundEffect>(kivo_util_Assets::createSoundEffect(i));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->buffer, 0);
    kivo_SoundDecoder__ref d = new kivo_SoundDecoder();
    d->open(file);
    ALint bytes = 0;
    alGetBufferi(static_cast<ALuint>(e->buffer), AL_SIZE, &bytes);
    EXPECT_EQ(bytes, d->getByteLength());
    EXPECT_GT(bytes, 0);
  }
  EXPECT_EQ(native_al_get_error(), AL_NO_ERROR);
}

TEST_F(ShippedSoundsTest, EveryMusicStreamsAndLoopsPastItsEnd) {
  ASSERT_NE(kivo_util_Assets::musicNames, nullptr);
  const int32_t items = kivo_util_Assets::musicNames->length / 2;
  ASSERT_GT(items, 0);
  for (int32_t i = 0; i < items; ++i) {
    lang_String* file = (*kivo_util_Assets::musicNames)[2 * i].get();
    SCOPED_TRACE(file->toUtf8());
    auto m = kv_cast<kivo_SoundMusic>(kivo_util_Assets::createMusic(i));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->name->equals(file));
    Ref<EventCounter> events = new EventCounter();
    m->addListener(events.get());
    m->setLooping(true);
    kivo_SoundDecoder__ref d = new kivo_SoundDecoder();
    d->open(file);
    // Output frames of the music's length at the device's 44100 Hz, then as many again.
    const int64_t length = static_cast<int64_t>(d->getLengthInSamples()) * 44100 / d->getSampleRate();
    const int loop = static_cast<int>(length / NATIVE_AL_FRAME_SAMPLES) + 1;
    m->play();
    heard.clear();
    frames(loop);
    const size_t secondPass = heard.size();
    frames(loop);
    EXPECT_EQ(events->count, 0);
    EXPECT_EQ(kivo_Sound::currentMusic.get(), m.get());
    EXPECT_GT(loudest(heard, secondPass), 1000) << "silent after the loop point";
    m->stop();
  }
}

}  // namespace
