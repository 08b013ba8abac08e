/*
 * Checks sound recipes from YAML text to encoded file. The two fixtures, one of timed tones and
 * one of a looping pattern, go through parseRecipe, renderRecipe and buildRecipe, and the result
 * is decoded again to confirm length and format. Bad recipes are compared with complete error
 * messages. The last test runs the soundc program itself and expects the same bytes as the
 * library, which works because building a recipe is repeatable.
 */
#include "tools/sound/Recipe.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace sound;

namespace {

// The square lasts 0.05 s plus 0.02 s of release and the noise starts at 0.2 s, so silence lies
// between them for the test to probe.
const char* const EFFECT = R"(rate: 22050
channels: 2
normalise: 0.9
tones:
  - {wave: square, hz: 880, to: 440, seconds: 0.05, attack: 0.001, release: 0.02, pan: -1}
  - {wave: noise, seconds: 0.1, release: 0, at: 0.2, amplitude: 0.3}
)";

// At 120 beats a minute and two steps a beat a step takes 0.25 s, so the eight steps make a loop
// of 2 s. The -1 is a rest.
const char* const LOOP = R"(rate: 44100
channels: 1
pattern:
  bpm: 120
  steps_per_beat: 2
  steps: 8
  tracks:
    - {wave: saw, notes: [45, -1, 52], held: 1, release: 0.05, gain: 0.5}
    - {wave: sine, notes: [69], held: 8}
)";

TEST(Recipe, EffectsMixTheirTonesInTime) {
  Recipe r = parseRecipe(EFFECT, "click.yaml");
  ASSERT_EQ(r.tones.size(), 2u);
  EXPECT_EQ(r.tones[0].tone.wave, Wave::Square);
  EXPECT_FLOAT_EQ(r.tones[0].tone.endHz, 440);
  EXPECT_FLOAT_EQ(r.tones[1].at, 0.2f);
  std::vector<float> s = renderRecipe(r);
  // The noise ends last: 0.2 s + 0.1 s, stereo.
  EXPECT_EQ(s.size(), 2u * 6615);
  float most = 0;
  for (float v : s) most = std::max(most, std::fabs(v));
  // Normalising scales the finished mix, so its loudest sample is 0.9 whatever the tones' own
  // amplitudes.
  EXPECT_FLOAT_EQ(most, 0.9f);
  // Samples are interleaved, left then right: an odd index is the right channel, here of frame
  // 100, while the square still sounds.
  EXPECT_EQ(s[2 * 100 + 1], 0.0f);  // the square is panned hard left
  // Frame 3000 is at 0.136 s, after the square's release and before the noise.
  EXPECT_EQ(s[2 * 3000], 0.0f);     // the gap between the two tones
  std::vector<uint8_t> bytes = buildRecipe(r);
  EXPECT_EQ(bytes, buildRecipe(parseRecipe(EFFECT, "click.yaml")));
  Decoded d = decodeOggVorbis(bytes);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.frames, 6615);
}

TEST(Recipe, PatternsRenderTheirExactLoop) {
  Recipe r = parseRecipe(LOOP, "theme.yaml");
  ASSERT_TRUE(r.pattern.has_value());
  EXPECT_EQ(r.pattern->tracks[0].notes, (std::vector<int32_t>{45, -1, 52}));
  EXPECT_EQ(r.pattern->tracks[1].stepsHeld, 8);
  EXPECT_EQ(renderRecipe(r).size(), 88200u);  // 8 steps of 0.25 s, mono
  Decoded d = decodeOggVorbis(buildRecipe(r));
  EXPECT_EQ(d.frames, 88200);
  EXPECT_EQ(d.sampleRate, 44100);
}

TEST(Recipe, ErrorsNameTheSourceLineAndProblem) {
  struct Case { const char* yaml; const char* message; };
  // The upper limit of hz follows the rate: 8000 / 2 = 4000, so 5000 is refused there. Giving both
  // tones and pattern yields the same message as giving neither. The text of the last case comes
  // from the YAML parser, with the line where the input ran out.
  const Case cases[] = {
      {"rate: 22050\ntones:\n  - {hz: 440, colour: red}\n", "e.yaml:3: unknown key 'colour'"},
      {"channels: 3\ntones: [{hz: 1}]\n", "e.yaml:1: channels: 3 outside 1..2"},
      {"rate: 8000\ntones: [{hz: 5000}]\n", "e.yaml:2: hz: 5000 outside 1..4000"},
      {"tones: [{wave: organ}]\n", "e.yaml:1: wave: 'organ' is not sine, square, triangle, saw or noise"},
      {"rate: 22050\n", "e.yaml:1: give either tones or pattern"},
      {"tones: [{}]\npattern: {tracks: [{notes: [1]}]}\n", "e.yaml:1: give either tones or pattern"},
      {"pattern:\n  tracks:\n    - {notes: [60, 200]}\n", "e.yaml:3: notes: '200' is not -1..127"},
      {"pattern:\n  steps: 1.5\n  tracks: [{notes: [60]}]\n", "e.yaml:2: steps: not a whole number"},
      {"pattern: {tracks: []}\n", "e.yaml:1: tracks: expected a list of tracks"},
      {"tones: [{hz: abc}]\n", "e.yaml:1: hz: not a number"},
      {"tones: [{hz: 1\n", "e.yaml:2: end of map flow not found"},
  };
  for (const Case& c : cases) {
    try {
      parseRecipe(c.yaml, "e.yaml");
      ADD_FAILURE() << "accepted: " << c.yaml;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.yaml;
    }
  }
}

TEST(Soundc, WritesEachRecipeAndFailsOnABadOne) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kv-soundc-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string names the new directory afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::path dir = pattern;
  // The temporary streams close at the end of their statements, so both files are complete before
  // the tool runs.
  std::ofstream(dir / "click.yaml") << EFFECT;
  std::ofstream(dir / "bad.yaml") << "tones: [{wave: organ}]\n";
  auto run = [&](const std::string& recipes) {
    // The recipe arguments arrive already quoted, so an empty string passes no argument at all.
    std::string command = "'" KV_BINARY_DIR "/tools/sound/soundc' '" + dir.string() + "' " + recipes +
                          " 2>'" + (dir / "errors").string() + "'";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code; -1 stands for a tool that did not exit
    // normally and matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("'" + (dir / "click.yaml").string() + "'"), 0);
  std::ifstream in(dir / "click.ogg", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, buildRecipe(parseRecipe(EFFECT, "click.yaml")));
  EXPECT_EQ(run("'" + (dir / "bad.yaml").string() + "'"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.ogg"));
  // Read before the next run, whose redirection overwrites the file.
  std::ifstream errors(dir / "errors");
  std::string line;
  std::getline(errors, line);
  EXPECT_NE(line.find("bad.yaml:1: wave"), std::string::npos) << line;
  // No recipe at all gives 2, apart from the 1 of a recipe that failed.
  EXPECT_EQ(run(""), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
