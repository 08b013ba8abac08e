/*
 * Turns YAML text into a Recipe, renders it to samples and encodes those. Parsing validates keys,
 * types and ranges through a Reader that puts the source name and line in its messages, so
 * rendering can use the values without checking them again. A recipe holds either placed tones,
 * mixed at their start times, or a step pattern, and rendering branches on which one is set.
 * buildRecipe joins rendering, encoding and the decoding check.
 */
#include "tools/sound/Recipe.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace sound {
namespace {

class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Being noreturn lets wave() end in a call to this without a return value. yaml-cpp counts lines
  // from 0, hence the + 1.
  [[noreturn]] void fail(const YAML::Node& at, const std::string& what) const {
    throw std::invalid_argument(source_ + ":" + std::to_string(at.Mark().line + 1) + ": " + what);
  }

  // Catches misspelt keys, which the getters below would otherwise take as absent and replace with
  // a default.
  void onlyKeys(const YAML::Node& map, std::initializer_list<const char*> keys) const {
    if (!map.IsMap()) fail(map, "expected a map");
    for (const auto& entry : map) {
      std::string key = entry.first.as<std::string>();
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) fail(entry.first, "unknown key '" + key + "'");
    }
  }

  // Returns the fallback unchecked when the key is absent; both limits are inclusive. A quality of
  // 1.5 fails with "quality: 1.5 outside -0.1..1".
  float number(const YAML::Node& map, const char* key, float fallback, double low, double high) const {
    YAML::Node v = map[key];
    if (!v) return fallback;
    double d = 0;
    // YAML can spell .nan and .inf. NaN has to be refused here, as both range comparisons below
    // are false for it.
    if (!v.IsScalar() || !YAML::convert<double>::decode(v, d) || !std::isfinite(d)) {
      fail(v, std::string(key) + ": not a number");
    }
    if (d < low || d > high) {
      fail(v, std::string(key) + ": " + v.Scalar() + " outside " + trim(low) + ".." + trim(high));
    }
    return static_cast<float>(d);
  }

  int32_t whole(const YAML::Node& map, const char* key, int32_t fallback, int32_t low, int32_t high) const {
    YAML::Node v = map[key];
    if (!v) return fallback;
    // The key exists at this point, so the 0 is never returned. A value of 4.5 passes the range
    // test and fails on the next line.
    float f = number(map, key, 0, low, high);
    if (f != std::floor(f)) fail(v, std::string(key) + ": not a whole number");
    return static_cast<int32_t>(f);
  }

  Wave wave(const YAML::Node& map) const {
    YAML::Node v = map["wave"];
    if (!v) return Wave::Sine;
    // A list or map becomes an empty name and so ends in the failure below.
    std::string w = v.IsScalar() ? v.Scalar() : "";
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    fail(v, "wave: '" + w + "' is not sine, square, triangle, saw or noise");
  }

  Tone tone(const YAML::Node& n, int32_t rate) const {
    Tone t;
    t.wave = wave(n);
    // Frequencies may reach half the sample rate, 11025 Hz at 22050; above that they would alias
    // to lower pitches.
    double nyquist = rate / 2.0;
    t.startHz = number(n, "hz", 440, 1, nyquist);
    // Without "to" the end equals the start, so the pitch holds still.
    t.endHz = number(n, "to", t.startHz, 1, nyquist);
    t.seconds = number(n, "seconds", 0.25f, 0, 600);
    t.amplitude = number(n, "amplitude", 0.5f, 0, 1);
    t.duty = number(n, "duty", 0.5f, 0, 1);
    t.seed = static_cast<uint32_t>(whole(n, "seed", 1, 1, 0x7FFFFFFF));
    t.envelope.attack = number(n, "attack", t.envelope.attack, 0, 60);
    t.envelope.decay = number(n, "decay", t.envelope.decay, 0, 60);
    t.envelope.sustain = number(n, "sustain", t.envelope.sustain, 0, 1);
    t.envelope.release = number(n, "release", t.envelope.release, 0, 60);
    return t;
  }

 private:
  static std::string trim(double v) {
    std::string s = std::to_string(v);
    // Six decimals always follow the point, so only fractional zeros go: "600.000000" becomes
    // "600." and then "600".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  std::string source_;
};

// Must match the keys that tone() reads, since a key missing here is refused before tone() runs.
// Tracks accept hz and seconds too, but renderPattern takes the pitch from each note and the
// length from held, keeping only the ratio of to and hz.
#define KV_TONE_KEYS "wave", "hz", "to", "seconds", "amplitude", "duty", "seed", "attack", "decay", \
                     "sustain", "release"

}  // namespace

Recipe parseRecipe(const std::string& yaml, const std::string& source) {
  Reader r(source);
  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::Exception& e) {
    throw std::invalid_argument(source + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
  }
  // Comes first because it also proves that root is a map; an empty document is rejected here.
  r.onlyKeys(root, {"rate", "channels", "quality", "normalise", "tones", "pattern"});
  Recipe recipe;
  recipe.encoding.sampleRate = r.whole(root, "rate", 22050, 8000, 192000);
  recipe.encoding.channels = r.whole(root, "channels", 1, 1, 2);
  recipe.encoding.quality = r.number(root, "quality", 0.4f, -0.1, 1);
  // Stays unset when the key is absent, and renderRecipe then leaves the levels alone.
  if (root["normalise"]) recipe.normalise = r.number(root, "normalise", 1, 0, 1);
  const int32_t rate = recipe.encoding.sampleRate;
  YAML::Node tones = root["tones"];
  YAML::Node pattern = root["pattern"];
  // Equal means both present or both absent, and either is an error.
  if (!tones == !pattern) r.fail(root, "give either tones or pattern");
  if (tones) {
    if (!tones.IsSequence() || tones.size() == 0) r.fail(tones, "tones: expected a list of tones");
    for (const YAML::Node& n : tones) {
      r.onlyKeys(n, {KV_TONE_KEYS, "at", "pan", "gain"});
      PlacedTone p;
      p.tone = r.tone(n, rate);
      p.at = r.number(n, "at", 0, 0, 600);
      p.pan = r.number(n, "pan", 0, -1, 1);
      p.gain = r.number(n, "gain", 1, 0, 4);
      recipe.tones.push_back(p);
    }
  } else {
    r.onlyKeys(pattern, {"bpm", "steps_per_beat", "steps", "tracks"});
    Pattern p;
    p.bpm = r.number(pattern, "bpm", 120, 20, 400);
    p.stepsPerBeat = r.whole(pattern, "steps_per_beat", 4, 1, 16);
    p.steps = r.whole(pattern, "steps", 16, 1, 4096);
    YAML::Node tracks = pattern["tracks"];
    if (!tracks || !tracks.IsSequence() || tracks.size() == 0) {
      // An absent node has no line to report, so the message points at the enclosing map.
      r.fail(tracks ? tracks : pattern, "tracks: expected a list of tracks");
    }
    for (const YAML::Node& n : tracks) {
      r.onlyKeys(n, {KV_TONE_KEYS, "notes", "held", "pan", "gain"});
      Track t;
      t.instrument = r.tone(n, rate);
      t.stepsHeld = r.whole(n, "held", 1, 1, 4096);
      t.pan = r.number(n, "pan", 0, -1, 1);
      t.gain = r.number(n, "gain", 1, 0, 4);
      YAML::Node notes = n["notes"];
      if (!notes || !notes.IsSequence() || notes.size() == 0) {
        r.fail(notes ? notes : n, "notes: expected a list of note numbers (-1 rests)");
      }
      for (const YAML::Node& note : notes) {
        int32_t v = 0;
        if (!note.IsScalar() || !YAML::convert<int32_t>::decode(note, v) || v < -1 || v > 127) {
          r.fail(note, "notes: '" + (note.IsScalar() ? note.Scalar() : "?") + "' is not -1..127");
        }
        // Rests skip this test. At a rate of 8000 the limit is 4000 Hz: note 107 (about 3951 Hz)
        // passes and 108 (about 4186 Hz) fails.
        if (v >= 0 && noteHz(v) >= rate / 2.0f) r.fail(note, "notes: above half the sample rate");
        t.notes.push_back(v);
      }
      p.tracks.push_back(t);
    }
    recipe.pattern = p;
  }
  return recipe;
}

std::vector<float> renderRecipe(const Recipe& recipe) {
  const int32_t rate = recipe.encoding.sampleRate;
  const bool stereo = recipe.encoding.channels == 2;
  std::vector<float> out;
  if (recipe.pattern) {
    out = renderPattern(*recipe.pattern, rate);
    // Folding in place works because frame i is written at i but read from 2i and 2i + 1, so no
    // unread sample is overwritten.
    if (!stereo) {
      // Down to mono: the mean of the two channels.
      for (size_t i = 0; i < out.size() / 2; ++i) out[i] = 0.5f * (out[2 * i] + out[2 * i + 1]);
      out.resize(out.size() / 2);
    }
  } else {
    for (const PlacedTone& p : recipe.tones) {
      std::vector<float> mono = renderTone(p.tone, rate);
      int32_t at = static_cast<int32_t>(std::lround(p.at * rate));
      // mixInto counts vector elements, so a stereo start is doubled: 0.5 s at 22050 is frame
      // 11025, element 22050. In mono the tone's pan has no effect.
      if (stereo) {
        mixInto(out, panToStereo(mono, p.pan), 2 * at, p.gain);
      } else {
        mixInto(out, mono, at, p.gain);
      }
    }
  }
  // Done after mixing because overlapping tones add up. Without it, whatever exceeds 1 is clipped
  // by the encoder.
  if (recipe.normalise) normalise(out, *recipe.normalise);
  return out;
}

// Bytes are returned only once they decode to the rendered frame count. The count comes from the
// samples, since the length of a mix is known only after rendering.
std::vector<uint8_t> buildRecipe(const Recipe& recipe) {
  std::vector<float> samples = renderRecipe(recipe);
  std::vector<uint8_t> bytes = encodeOggVorbis(samples, recipe.encoding);
  int32_t frames = static_cast<int32_t>(samples.size() / static_cast<size_t>(recipe.encoding.channels));
  std::string problem = checkOggVorbis(bytes, recipe.encoding, frames);
  if (!problem.empty()) throw std::runtime_error("self-check failed: " + problem);
  return bytes;
}

}  // namespace sound
