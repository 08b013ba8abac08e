/*
 * Runs the content compiler on small YAML sources given as path and text, and checks either the
 * wording of its errors or the exact bytes and index it puts out. Most tests go through
 * compileDatums, which puts a default curve before the test's objects and passes them to
 * compileFiles. That parses first and compiles only when parsing reported nothing, with both
 * stages adding to one error list. The result is a Compiled, whose output is empty when the
 * sources were refused. The schema is built anew for each compilation, so the tests share no state
 * that changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProbeSchema.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/StreamWriter.h"

namespace {

using namespace contentc;

// The probe class and a class that may have only one object.
Schema testSchema() {
  Schema s = probeSchema();
  ClassSchema single;
  single.name = "Single";
  single.id = 1001;
  // With this flag a second object of the class is an error. The id keeps clear of Probe's, which
  // the table test below expects to be 1000.
  single.single = true;
  s.add(single);
  return s;
}

const char* const DEFAULT_CURVE = "c.default: {class: Curve, type: linear, keys: [[0, 0], [1, 1]]}\n";

// What one compilation gave: the output if there is one, and the errors of both stages.
struct Compiled {
  std::optional<Output> output;
  std::vector<std::string> errors;
  // Joins the errors into one text, so that a test can look for a message without knowing its
  // place and print the whole list when it is absent.
  std::string all() const {
    std::string s;
    for (const std::string& e : errors) s += e + "\n";
    return s;
  }
  // Needs an output, so call it after asserting that there is one. The pointer leads into this
  // object's own data and is valid as long as that stays unchanged; an unknown name gives nullptr.
  const std::vector<uint8_t>* asset(const std::string& name) const {
    for (const auto& [n, b] : output->assets) {
      if (n == name) return &b;
    }
    return nullptr;
  }
};

Compiled compileFiles(std::vector<SourceFile> files) {
  Compiled c;
  Content content = parseContent(std::move(files), c.errors);
  // Content from a failed parse may be incomplete. Compiling it would add follow-up errors that
  // hide the real one, so the output stays empty instead.
  if (c.errors.empty()) c.output = compile(content, testSchema(), c.errors);
  return c;
}

Compiled compileDatums(const std::string& yaml, const std::string& pack = "") {
  std::vector<SourceFile> files = {{"datums/a.yaml", std::string(DEFAULT_CURVE) + yaml}};
  // An empty pack text adds no file at all, which is a different case from a pack.yaml with
  // nothing in it.
  if (!pack.empty()) files.push_back({"pack.yaml", pack});
  return compileFiles(files);
}

TEST(CompilerTest, RefusesBadSourcesNamingTheObject) {
  struct Case {
    const char* yaml;
    const char* message;  // expected in the errors
  };
  // Messages are given in part, as far as they matter. For `index: 5` the default curve takes 0
  // and p takes 5, which leaves 1 to 4 open; without a filler the first gap, 1, is reported. A
  // scale of 40000.0 is refused because 16.16 numbers end just below 32768.
  const Case cases[] = {
      {"p: {class: Nope}", "a.yaml:2: p: unknown class 'Nope'"},
      {"p: {class: Probe, b: 200}", "p: b: 200 outside -128..127"},
      {"p: {class: Probe, ub: -1}", "p: ub: -1 outside 0..255"},
      {"p: {class: Probe, us: 70000}", "p: us: 70000"},
      {"p: {class: Probe, i: 1.5}", "p: i: expected a whole number"},
      {"p: {class: Probe, scale: 40000.0}", "p: scale: 40000.0 outside the 16.16 range"},
      {"p: {class: Probe, flag: maybe}", "p: flag: expected true or false"},
      {"p: {class: Probe, shorts: [1, 99999]}", "p: shorts[1]: 99999 outside"},
      {"p: {class: Probe, ints: 3}", "p: ints: expected a list"},
      {"p: {class: Probe, colour: 3}", "p: unknown field 'colour' for class Probe"},
      {"p: {class: Probe, curve: missing}", "p: curve: no object is named 'missing'"},
      {"p: {class: Probe, curve: q}\nq: {class: Probe}", "p: curve: 'q' is a Probe, not a Curve"},
      {"p: {class: Probe, others: [q, nowhere]}\nq: {class: Probe}", "p: others: no object is named 'nowhere'"},
      {"p: {class: Probe, index: 3}\nq: {class: Probe, index: 3}", "q: index 3 is already taken by p"},
      {"p: {class: Probe, index: 40000}", "p: index must be a whole number in 0..32766"},
      {"p: {class: Probe}\np2: {class: Single}\np3: {class: Single}", "p3: a second Single (the first is p2)"},
      {"p: {class: Probe, index: 5}", "index 1 is free and no filler"},
      {"c: {class: Curve, type: linear, keys: [[0, 1]]}", "c: keys: a curve needs a list of at least two keys"},
      {"c: {class: Curve, type: linear, keys: [[0, 1], [0, 2]]}", "c: keys[1]: time 0 does not come after 0"},
      {"c: {class: Curve, type: linear, keys: [[5, 1], [2, 2]]}", "c: keys[1]: time 2 does not come after 5"},
      {"c: {class: Curve, type: linear, keys: [[0, 1, 2, 3, 4, 5], [1, 1, 2, 3, 4, 5]]}", "1 to 4 values"},
      {"c: {class: Curve, type: linear, keys: [[0, 1, 2], [1, 1]]}", "c: keys[1]: every key has 2 values"},
      {"c: {class: Curve, type: linear, channels: 2, keys: [[0, 1], [1, 1]]}", "channels: 2 but the keys hold 1"},
      {"c: {class: Curve, type: bouncy, keys: [[0, 1], [1, 1]]}", "c: type: 'bouncy' is not one of"},
      {"c: {class: Curve, type: step, keys: [[0, 1], [40000, 1]]}", "outside 0..32767"},
      {"c: {class: Curve}\nc: {class: Curve}", "defined twice"},
      {"p: {class: Probe, [1, 2]: 3}", "a.yaml:2: p: "},
      {"p: {class: Probe, b: }", "p: b: expected a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    Compiled out = compileDatums(std::string(c.yaml) + "\n");
    EXPECT_FALSE(out.output);
    // Looks through all the errors, since one bad source may cause more than one.
    EXPECT_NE(out.all().find(c.message), std::string::npos) << out.all();
  }
}

// Shapes, animations, effects and sounds: what would divide by zero, never end, overflow or
// draw beyond opacity 1 is refused with the object's name.
TEST(CompilerTest, RefusesShapesAndEffectsThePlayCouldNotRun) {
  // Something for the animations to move. Sprite 0 passes here although there are no sprites,
  // because the compiler does not know the art; whether the index exists is checked by the art
  // build. The same goes for the font and sound indices below.
  const char* const SHAPE = "s: {class: SpriteShape, sprite: 0}\n";
  struct Case {
    const char* yaml;
    const char* message;
  };
  // At speed 100 an animation would cover 3,000,000,000 units of curve time in 30,000,000 frames,
  // more than a signed 32-bit number holds. A cubic alpha curve is refused even with keys from 0
  // to 1, because a cubic can swing past its keys between them; linear, step and cosine curves
  // stay between them.
  const Case cases[] = {
      {"t: {class: TextShape}", "t: missing field 'font'"},
      {"t: {class: TextShape, font: 0, colour: red}", "t: colour: a colour is '#RRGGBB' or '#AARRGGBB', not 'red'"},
      {"t: {class: TextShape, font: 0, colour: '#12345'}", "t: colour: a colour is"},
      {"e: {class: ComplexEffect, frameCount: 0}", "e: frameCount: an effect needs at least one frame"},
      {"e: {class: ComplexEffect}", "e: missing field 'frameCount'"},
      {"e: {class: ComplexEffect, frameCount: 5, shapes: [c.default]}", "e: shapes: 'c.default' is a Curve, not a SpriteShape/TextShape"},
      {"e: {class: ComplexEffect, frameCount: 5, shapes: [f]}\nf: {class: ComplexEffect, frameCount: 1}", "'f' is a ComplexEffect"},
      {"a: {class: Animation, target: s, curve: c.default, property: spin}", "a: property: 'spin' is not one of scale, rotation, position, alpha"},
      {"a: {class: Animation, target: s, curve: c.default}", "a: missing field 'property'"},
      {"a: {class: Animation, target: s, curve: c.default, property: rotation, speed: -0.5}", "a: speed: outside 0 to 127.99"},
      {"a: {class: Animation, target: s, curve: c.default, property: rotation, speed: 128}", "a: speed: outside 0 to 127.99"},
      {"a: {class: Animation, target: s, curve: s, property: rotation}", "a: curve: 's' is a SpriteShape, not a Curve"},
      {"a: {class: Animation, target: s, curve: c.default, property: scale}", "a: curve: a scale needs a curve of two channels, not 1"},
      {"a: {class: Animation, target: s, curve: c.default, property: position}", "a position needs a curve of two channels"},
      {"a: {class: Animation, target: s, curve: k, property: alpha}\nk: {class: Curve, type: linear, keys: [[0, 0], [4, 1.5]]}",
       "a: curve: an alpha curve stays within 0 to 1.0"},
      {"a: {class: Animation, target: s, curve: k, property: alpha}\nk: {class: Curve, type: linear, keys: [[0, -0.1], [4, 1]]}",
       "an alpha curve stays within 0 to 1.0"},
      {"a: {class: Animation, target: s, curve: k, property: alpha}\nk: {class: Curve, type: cubic, keys: [[0, 0], [4, 1]]}",
       "a: curve: an alpha curve is linear, step or cosine"},
      {"a: {class: Animation, target: s, curve: c.default, property: alpha, speed: 100}\n"
       "e: {class: ComplexEffect, frameCount: 30000000, animations: [a]}", "e: animations: a runs too fast for 30000000 frames"},
      {"m: {class: SoundEffect, volume: 50}", "m: missing field 'soundIndex'"},
      {"m: {class: SoundEffect, soundIndex: 0, volume: 120}", "m: volume: 120 outside 0..100"},
      {"m: {class: SoundEffect, soundIndex: 0, volume: -1}", "m: volume: -1 outside 0..100"},
      {"t: {class: Messages, messages: []}", "t: messages: a message table needs at least one text"},
      {"t: {class: Messages}", "t: missing field 'messages'"},
      {"w: {class: Story, regions: []}", "w: regions: a story needs 1 to 127 regions"},
      {"w: {class: Story, mapImages: [1], regions: [[0, 0]]}", "w: regions[0]: a region is [x, y, stage]"},
      {"w: {class: Story, regions: [[0, 0, s]]}", "'s' is a SpriteShape, not a Level"},
      {"w: {class: Story, regions: [[0, 70000, s]]}", "w: regions[0] y: 70000 outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaml);
    Compiled out = compileDatums(std::string(SHAPE) + c.yaml + "\n");
    EXPECT_FALSE(out.output);
    EXPECT_NE(out.all().find(c.message), std::string::npos) << out.all();
  }
  // The edges that are allowed.
  Compiled fine = compileDatums(std::string(SHAPE) +
                                "k: {class: Curve, type: cosine, keys: [[0, 0], [4, 1.0]]}\n"
                                "a: {class: Animation, target: s, curve: k, property: alpha, speed: 127.99, repeats: 0}\n"
                                "e: {class: ComplexEffect, loops: 0, frameCount: 65000, animations: [a], shapes: [s]}\n"
                                "m: {class: SoundEffect, soundIndex: 0, volume: 0}\n"
                                "t: {class: Messages, messages: [one]}\n");
  EXPECT_TRUE(fine.output) << fine.all();
  // The saved progress is one signed byte: 127 regions at the most.
  std::string regions;
  // Builds 128 entries, one too many, with a comma before each but the first: `[0, 0, c.default],
  // [1, 0, c.default]` and so on. The curve is no Level and may bring errors of its own, so the
  // check looks for the count message among them.
  for (int i = 0; i < 128; ++i) regions += std::string(i ? ", " : "") + "[" + std::to_string(i) + ", 0, c.default]";
  Compiled tooMany = compileDatums("w: {class: Story, regions: [" + regions + "]}\n");
  EXPECT_NE(tooMany.all().find("w: regions: a story needs 1 to 127 regions"), std::string::npos) << tooMany.all();
}

TEST(CompilerTest, AllocatesPinnedFirstThenReferencedBeforeReferrers) {
  // Pinned takes 6 first and the default curve gets 0. `late` then needs its references before it:
  // early becomes 1, and loop comes next. Loop refers back to late, which is already being placed,
  // so the cycle is cut there: loop becomes 2 and late 3. The gaps 4 and 5 below the pinned object
  // are filled with copies of the filler, each named after its index.
  Compiled out = compileDatums(
      "late: {class: Probe, others: [early, loop]}\n"
      "pinned: {class: Probe, index: 6}\n"
      "early: {class: Probe}\n"
      "loop: {class: Probe, others: [late]}\n",
      "filler: {class: Curve, type: step, keys: [[0, 0], [1, 0]]}\n");
  ASSERT_TRUE(out.output) << out.all();
  EXPECT_EQ(out.output->index,
            "0\tc.default\tCurve\n1\tearly\tProbe\n2\tloop\tProbe\n3\tlate\tProbe\n4\tfiller.4\tCurve\n"
            "5\tfiller.5\tCurve\n6\tpinned\tProbe\n");
}

TEST(CompilerTest, WritesTheTableAsItsReaderReadsIt) {
  // One value of each kind, with the rest left out to show their defaults. `p` also lists itself,
  // so an object must be able to refer to an index that is still being written.
  Compiled out = compileDatums("p: {class: Probe, b: -2, us: 65535, scale: -0.5, flag: yes, bit: true, title: Hi, "
                               "shorts: [-1], names: [x], others: [c.default, p]}\n");
  ASSERT_TRUE(out.output) << out.all();
  StreamWriter expected;
  // The number of objects comes first, then the class id of each in index order: 3 for the curve
  // and 1000 for the probe. The reader can thus create the objects before it fills them, which is
  // what lets them refer to each other in any direction.
  expected.writeShort(2);
  expected.writeShort(3);
  expected.writeShort(1000);
  // Bits are gathered in integers ahead of the objects, so `bit` does not show up among the
  // probe's fields below.
  expected.writeIntArray({1});  // the packed bit
  // The default curve: its key times as whole numbers, then its values as 16.16 numbers, in which
  // 1 is 65536.
  expected.writeIntArray({0, 1});
  expected.writeIntArray({0, 65536});
  expected.writeUnsignedByte(1);
  expected.writeUnsignedByte(0);
  // The probe's fields follow in the order of the schema, not of the YAML. Fields that were left
  // out are still written, as 0 or an empty array, because the stream has no field names to skip
  // by.
  for (int v : {-2, 0}) expected.writeByte(v);  // b, ub
  expected.writeShort(0);
  expected.writeUnsignedShort(65535);
  expected.writeInt(0);
  // The scale -0.5 in 16.16 is -0.5 * 65536 = -32768.
  expected.writeInt(-32768);
  expected.writeBooleanByte(true);
  expected.writeUTF("Hi");
  expected.writeByteArray({});
  expected.writeShortArray({-1});
  expected.writeIntArray({});
  expected.writeStringArray({"x"});
  expected.writeShort(0);  // curve: c.default
  // A list of references is a short count and then one index each: 0 for the curve and 1 for the
  // probe itself.
  expected.writeShort(2);
  expected.writeShort(0);
  expected.writeShort(1);
  ASSERT_NE(out.asset("resources"), nullptr);
  EXPECT_EQ(*out.asset("resources"), expected.bytes());
}

TEST(CompilerTest, TextTablesFollowTheKeys) {
  Compiled out = compileFiles({
      {"datums/a.yaml", std::string(DEFAULT_CURVE) + "p: {class: Probe, title: Attack}\nq: {class: Probe, title: Play}\n"},
      {"text/keys.yaml", "[Play, Options]"},
      {"text/fr.yaml", "{Attack: Attaque, Play: Jouer}"},
      {"text/de.yaml", "{Options: Optionen}"},
  });
  ASSERT_TRUE(out.output) << out.all();
  StreamWriter keys, fr, de;
  // The texts of keys.yaml come first in their own order, then those found in objects and not yet
  // listed. Play is known already, so Attack alone is added.
  keys.writeStringArray({"Play", "Options", "Attack"});
  // A translation has no keys of its own and is matched by position, so it needs an entry for each
  // key. An empty text marks one without a translation.
  fr.writeStringArray({"Jouer", "", "Attaque"});
  de.writeStringArray({"", "Optionen", ""});
  EXPECT_EQ(*out.asset("text.keys"), keys.bytes());
  EXPECT_EQ(*out.asset("text.fr"), fr.bytes());
  EXPECT_EQ(*out.asset("text.de"), de.bytes());

  struct Case {
    SourceFile file;
    const char* message;
  };
  // Play is the single text of the program here, so Quit has nothing to translate. The base
  // language is `en`, whose texts are the keys themselves, and codes are matched in lower case.
  const Case bad[] = {
      {{"text/fr.yaml", "{Quit: Quitter}"}, "text/fr.yaml: 'Quit' is not a text of the program"},
      {{"text/fr.yaml", "{Play: Jouer, Play: Lancer}"}, "'Play' translated twice"},
      {{"text/en.yaml", "{Play: Go}"}, "'en' is not a language code other than the base language"},
      {{"text/FR.yaml", "{Play: Go}"}, "'FR' is not a language code"},
      {{"text/fr.yaml", "[Play]"}, "expected a mapping"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.file.text);
    Compiled o = compileFiles({{"text/keys.yaml", "[Play]"}, c.file});
    EXPECT_FALSE(o.output);
    EXPECT_NE(o.all().find(c.message), std::string::npos) << o.all();
  }
}

TEST(CompilerTest, OutputIsTheSameWhateverTheOrderFilesArriveIn) {
  // The first file given holds an object that refers to one in the second, so the result cannot
  // depend on references being known already.
  std::vector<SourceFile> files = {
      {"datums/b.yaml", "b1: {class: Probe, others: [a1]}\n"},
      {"datums/a.yaml", std::string(DEFAULT_CURVE) + "a1: {class: Probe, title: Zed}\n"},
      {"text/keys.yaml", "[Zed, Alpha]"},
      {"text/fr.yaml", "{Zed: Zède}"},
  };
  Compiled first = compileFiles(files);
  // compileFiles takes its files by value, so the first run worked on a copy and the vector is
  // still whole here.
  std::reverse(files.begin(), files.end());
  Compiled second = compileFiles(files);
  ASSERT_TRUE(first.output && second.output) << first.all() << second.all();
  EXPECT_EQ(first.output->assets, second.output->assets);
  EXPECT_EQ(first.output->manifest, second.output->manifest);
  // Objects of a.yaml come before those of b.yaml although b.yaml arrived first. Equal outputs
  // alone would not show which order was chosen; this pins it down.
  EXPECT_EQ(first.output->index, "0\tc.default\tCurve\n1\ta1\tProbe\n2\tb1\tProbe\n");
}

TEST(CompilerTest, BrokenYamlIsReportedWithItsLine) {
  // Both the mapping and the list are left open. The check stops after the file name and colon, as
  // the place where a parser notices an open bracket is its own matter.
  Compiled out = compileFiles({{"datums/a.yaml", "a: {class: Probe\nb: ["}});
  EXPECT_FALSE(out.output);
  EXPECT_NE(out.all().find("datums/a.yaml:"), std::string::npos) << out.all();
  // Two things are wrong in this pack file and the unknown setting is looked for; the next
  // compilation has the bad name by itself, so that its message cannot depend on the other.
  Compiled pack = compileFiles({{"pack.yaml", "resource_table: ../x\nsize: 3\n"}});
  EXPECT_NE(pack.all().find("unknown setting 'size'"), std::string::npos) << pack.all();
  Compiled name = compileFiles({{"pack.yaml", "resource_table: ../x\n"}});
  EXPECT_NE(name.all().find("'../x' is not a plain asset name"), std::string::npos) << name.all();
}

}  // namespace
