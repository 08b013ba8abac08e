// What the content compiler writes for shapes, animations, effects and sounds, the program's
// reader reads back to the manifest's values, ending exactly at the end of the table.

#include <yaml-cpp/yaml.h>

#include "PlayFixture.h"
#include "framework/assets/Assets.h"
#include "framework/math/FP.h"
#include "game/play/Animation.h"
#include "game/play/ComplexEffect.h"
#include "game/play/SoundEffect.h"
#include "game/play/SpriteShape.h"
#include "game/play/TextShape.h"

namespace {

using kv_test::PlayFixture;

// Checks the round trip from YAML to loaded datum: a text is compiled and loaded, and the
// manifest's objects are compared with the datums at their indices. Numbers worked out by hand
// back this up, since manifest and table come from the same compiler. A second test feeds bytes
// straight to the loader and expects a refusal. The fixture swaps the static sound maker before
// anything is loaded and puts it back before the base fixture lets go of the assets.
class RecordTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    // Two entries make up one effect, so soundIndex 0 of the sound record has a name to find.
    kivo_util_Assets::effectNames = Array<lang_String__ref>::of({lang_String::fromUtf8("a.ogg"), lang_String::fromUtf8("a")});
    kivo_util_Assets::soundMaker = [](bool, lang_String*) -> kivo_Sound__ref { return nullptr; };
  }
  void TearDown() override {
    kivo_util_Assets::soundMaker = savedMaker;
    PlayFixture::TearDown();
  }
  // Initialised when the fixture object is built, before SetUp runs, so it holds the maker that
  // was in force before the swap.
  kivo_util_Assets::SoundMaker savedMaker = kivo_util_Assets::soundMaker;
};

// The manifest names targets, curves and members by index, so references are turned back into
// table positions. The match is by address; -1 means the datum is not in the table.
int32_t indexOf(const kivo_Datum* d) {
  for (int32_t k = 0; k < kivo_Datum::table->length; ++k) {
    if ((*kivo_Datum::table)[k].get() == d) return k;
  }
  return -1;
}

TEST_F(RecordTest, EveryClassReadsWhatTheManifestSays) {
  loadDatums(
      "dot: {class: SpriteShape, sprite: 0, scaleX: -1.25, scaleY: 3, rotation: 45.5, x: -12.75, y: 300, colour: '#80FF4020', additive: true}\n"
      "label: {class: TextShape, font: 0, rotation: -30, colour: '#000000'}\n"
      "path: {class: Curve, type: cosine, keys: [[0, 0.0, 1.0], [12, 40.0, 2.0]]}\n"
      "slide: {class: Animation, target: dot, curve: path, repeats: -2, speed: 1.5, property: position}\n"
      "grow: {class: Animation, target: label, curve: path, speed: 0.01, property: scale}\n"
      "fx: {class: ComplexEffect, loops: 3, frameCount: 40, shapes: [label, dot], animations: [slide, grow]}\n"
      "hit: {class: SoundEffect, soundIndex: 0, volume: 75}\n");
  // loadDatums hands back no reader to ask, so the table is read a second time. A byte left over
  // would mean that writer and reader disagree on some record's length.
  kivo_Resource__ref reader = kivo_Resource::load(lang_String::fromUtf8("resources").get());
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  reader->readDatumTable(manager.get());
  EXPECT_EQ(reader->remaining(), 0);

  YAML::Node objects = YAML::Load(manifest)["objects"];
  int seen = 0;
  for (const YAML::Node& o : objects) {
    const std::string cls = o["class"].as<std::string>();
    const YAML::Node f = o["fields"];
    const YAML::Node expected = o["expected"];
    kivo_Datum__ref d = kivo_Datum::get(o["index"].as<int32_t>());
    SCOPED_TRACE(o["name"].as<std::string>());
    auto i = [&](const char* name) { return f[name].as<int32_t>(); };
    // An effect is a shape too; without the test on the class name it would be caught here and
    // miss its own branch below.
    if (auto* s = dynamic_cast<velmarch_Shape*>(d.get()); s && cls != "ComplexEffect") {
      ++seen;
      // The shape keeps a cosine and a sine instead of the angle, so the manifest's rotation is
      // converted before comparing.
      const int32_t angle = kivo_FP::toRadians(i("rotation"));
      EXPECT_EQ((std::vector<int32_t>{s->scaleX, s->scaleY, s->rotationCos, s->rotationSin, s->x, s->y, s->colour, s->additive}),
                (std::vector<int32_t>{i("scaleX"), i("scaleY"), kivo_FP::cos(angle), kivo_FP::sin(angle), i("x"), i("y"),
                                      i("colour"), f["additive"].as<bool>() ? 1 : 0}));
      if (auto* sprite = dynamic_cast<velmarch_SpriteShape*>(s)) {
        EXPECT_EQ(sprite->sprite, kivo_Sprite::get(i("sprite")));
      }
      if (auto* text = dynamic_cast<velmarch_TextShape*>(s)) {
        EXPECT_EQ(text->font, kivo_Font::byIndex(i("font")));
      }
      EXPECT_EQ(cls, s->getClass()->name() == std::string("velmarch_SpriteShape") ? "SpriteShape" : "TextShape");
    } else if (auto* a = dynamic_cast<velmarch_Animation*>(d.get())) {
      ++seen;
      EXPECT_EQ(cls, "Animation");
      EXPECT_EQ(indexOf(a->target.get()), i("target"));
      EXPECT_EQ(indexOf(a->curve.get()), i("curve"));
      EXPECT_EQ(a->repeats, i("repeats"));
      EXPECT_EQ(a->speed, expected["speed"].as<int32_t>());
      EXPECT_EQ(a->property, i("property"));
    } else if (auto* e = dynamic_cast<velmarch_ComplexEffect*>(d.get())) {
      ++seen;
      EXPECT_EQ(cls, "ComplexEffect");
      EXPECT_EQ(e->frameCount, i("frameCount"));
      EXPECT_EQ(e->limit, expected["limit"].as<int32_t>());
      std::vector<int32_t> shapes, animations;
      for (const velmarch_Shape__ref& m : *e->shapes) shapes.push_back(indexOf(m.get()));
      for (const velmarch_Animation__ref& m : *e->animations) animations.push_back(indexOf(m.get()));
      EXPECT_EQ(shapes, f["shapes"].as<std::vector<int32_t>>());
      EXPECT_EQ(animations, f["animations"].as<std::vector<int32_t>>());
      // 65536 is 1.0 in 16.16 fixed point; the result equals it when neither field has any other
      // bit set, as in a fresh shape.
      EXPECT_EQ((e->scaleX | e->rotationCos), 65536) << "no shape record of its own";
    } else if (auto* m = dynamic_cast<velmarch_SoundEffect*>(d.get())) {
      ++seen;
      EXPECT_EQ(cls, "SoundEffect");
      EXPECT_EQ(m->soundIndex, i("soundIndex"));
      EXPECT_EQ(m->volume, i("volume"));
    }
  }
  // Two shapes, two animations, one effect and one sound; the curve matches no branch. Without the
  // count, a datum of the wrong class could slip past the comparisons.
  EXPECT_EQ(seen, 6);
  // Values the sources spell out.
  velmarch_Animation__ref slide = kv_cast<velmarch_Animation>(kivo_Datum::get(3));
  ASSERT_NE(slide, nullptr);
  // Speeds are stored in steps of 1/256: 1.5 * 256 = 384.
  EXPECT_EQ(slide->speed, 384);
  EXPECT_EQ(slide->repeats, -2);
  EXPECT_EQ(kv_cast<velmarch_Animation>(kivo_Datum::get(4))->speed, 3) << "0.01 to the nearest 1/256";
  // 3 loops of 40 frames, counted from 0, end at 3 * 40 - 1 = 119.
  EXPECT_EQ(kv_cast<velmarch_ComplexEffect>(kivo_Datum::get(5))->limit, 119);
  EXPECT_EQ(kv_cast<velmarch_SpriteShape>(kivo_Datum::get(0))->colour, static_cast<int32_t>(0x80FF4020));
}

// The compiler writes sprite and text shapes as an effect's members; a damaged table may name an
// effect, and an effect that holds itself, or two that hold each other, would draw for ever
// (until the stack runs out). Both tables are refused.
TEST_F(RecordTest, AnEffectAmongAnEffectsShapesIsRefused) {
  // Two effects of one loop of one frame: 0 holds 1, and 1 holds `second`, with no animations.
  auto table = [](int8_t second) {
    return Array<int8_t>::of({0, 2, 0, velmarch_ComplexEffect::CLASS_ID, 0, velmarch_ComplexEffect::CLASS_ID, 0, 0,
                              0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0,
                              0, 1, 0, 0, 0, 1, 0, 1, 0, second, 0, 0});
  };
  // With 0 the two effects hold each other; with 1 the second holds itself.
  for (int8_t second : {0, 1}) {
    kivo_Resource__ref r = new kivo_Resource();
    ArrayRef<int8_t> bytes = table(second);
    r->init(bytes.get(), 0, bytes->length);
    KV_EXPECT_THROW(kivo_DatumManager::loadFrom(r.get(), "resources"), lang_IllegalArgumentException);
  }
}

}  // namespace
