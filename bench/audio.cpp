// The sound engine's per-frame costs on OpenAL Soft's loopback device: a music start and the
// steps of the frames after it, the music step when up to four chunks have played out (decoding
// included), a chunk's decode alone, and the effect step over a full pool. The music benchmarks
// run on a 20 s synthesised music and on the game's own music ("title", "battle") when the
// compiled assets are there. "worst_ms" is the longest frame: the frames are timed one by one
// and averaged over the iterations by their place after the start or stall, so that a moment
// the machine gave to another process does not count as a frame of ours.
#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/audio/Sound.h"
#include "framework/audio/SoundEffect.h"
#include "framework/audio/SoundMusic.h"
#include "native/audio/Audio.h"
#include "tools/sound/OggVorbis.h"
#include "tools/sound/Synth.h"

namespace {

// A temporary asset folder with a 20 s stereo music and a 2 s effect, and the engine open on
// the loopback device, for the life of one benchmark.
class Engine {
 public:
  Engine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    setenv("KV_ASSET_DIR", (dir_.string() + "/").c_str(), 1);
    write("music.ogg", 20.0f);
    write("effect.ogg", 2.0f);
    native_al_open("loopback", &kivo_Sound::initEngine);
  }
  ~Engine() {
    kivo_Sound::releaseEngine();
    native_al_close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  void write(const char* name, float seconds) {
    sound::Pattern p;
    p.steps = static_cast<int32_t>(seconds * 8);
    sound::Track t;
    t.instrument.wave = sound::Wave::Saw;
    t.notes = {57, 60, 64, 67};
    p.tracks.push_back(t);
    sound::EncodeOptions o;
    o.channels = 2;
    o.sampleRate = 44100;
    std::vector<uint8_t> bytes = sound::encodeOggVorbis(sound::renderPattern(p, 44100), o);
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
};

lang_String__ref name(const char* text) { return lang_String::fromUtf8(text); }

// The music of each benchmark argument: 0 the synthesised one, 1 and 2 the game's.
const char* const MUSIC[] = {"music.ogg", "title.ogg", "battle.ogg"};

// The game's music is read from the compiled assets; the synthesised one from the engine's
// folder. False (the benchmark is skipped) when the asset is not there.
bool useMusic(benchmark::State& state, const Engine&) {
  const int which = static_cast<int>(state.range(0));
  if (which == 0) return true;
#ifdef KV_GAME_ASSETS
  if (std::filesystem::exists(std::string(KV_GAME_ASSETS) + MUSIC[which])) {
    setenv("KV_ASSET_DIR", KV_GAME_ASSETS, 1);
    return true;
  }
#endif
  state.SkipWithError("the game's music is not built");
  return false;
}

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A music start and the sound step of the ten frames after it, each frame's audio played out
// between steps as the device would: the time of the whole, and the worst single frame.
void BM_MusicStart(benchmark::State& state) {
  Engine engine;
  if (!useMusic(state, engine)) return;
  const char* file = MUSIC[state.range(0)];
  std::vector<int16_t> out(2 * NATIVE_AL_FRAME_SAMPLES);
  double perFrame[11] = {};
  for (auto _ : state) {
    kivo_SoundMusic__ref music(new kivo_SoundMusic(name(file).get()));
    music->setLooping(true);
    auto t0 = std::chrono::steady_clock::now();
    music->play();
    perFrame[0] += milliseconds(std::chrono::steady_clock::now() - t0);
    for (int f = 1; f <= 10; ++f) {
      state.PauseTiming();
      native_al_render(out.data(), NATIVE_AL_FRAME_SAMPLES);
      state.ResumeTiming();
      t0 = std::chrono::steady_clock::now();
      kivo_Sound::updateMusic();
      perFrame[f] += milliseconds(std::chrono::steady_clock::now() - t0);
    }
    state.PauseTiming();
    music->stop();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = *std::max_element(perFrame, perFrame + 11) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MusicStart)->ArgName("music")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// `chunks` buffers played out with no step between (a stalled frame), then the steps that
// bring the queue back to four: the time per refilled chunk and the worst single step.
void BM_MusicStepRefillingChunks(benchmark::State& state) {
  Engine engine;
  if (!useMusic(state, engine)) return;
  const int32_t chunks = static_cast<int32_t>(state.range(1));
  kivo_SoundMusic__ref music(new kivo_SoundMusic(name(MUSIC[state.range(0)]).get()));
  music->setLooping(true);
  music->play();
  std::vector<int16_t> out;
  auto queued = [] { return native_al_get_source_i(kivo_Sound::musicSource, AL_BUFFERS_QUEUED); };
  auto settle = [&] {
    for (int f = 0; f < 8 && queued() < kivo_Sound::MUSIC_BUFFERS; ++f) kivo_Sound::updateMusic();
  };
  settle();
  double perStep[8] = {};
  for (auto _ : state) {
    state.PauseTiming();
    // Play out exactly `chunks` buffers so the steps have that many to refill.
    int32_t frames = chunks * kivo_Sound::MUSIC_CHUNK_BYTES / 4;
    out.resize(static_cast<size_t>(frames) * 2);
    native_al_render(out.data(), frames);
    state.ResumeTiming();
    for (int f = 0; f < 8; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      kivo_Sound::updateMusic();
      perStep[f] += milliseconds(std::chrono::steady_clock::now() - t0);
      if (queued() >= kivo_Sound::MUSIC_BUFFERS) break;
    }
  }
  state.counters["worst_ms"] = *std::max_element(perStep, perStep + 8) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * chunks * kivo_Sound::MUSIC_CHUNK_BYTES);
}
BENCHMARK(BM_MusicStepRefillingChunks)->ArgNames({"music", "chunks"})->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMicrosecond);

void BM_MusicStepNothingToRefill(benchmark::State& state) {
  Engine engine;
  kivo_SoundMusic__ref music(new kivo_SoundMusic(name("music.ogg").get()));
  music->setLooping(true);
  music->play();
  for (auto _ : state) kivo_Sound::updateMusic();
}
BENCHMARK(BM_MusicStepNothingToRefill);

void BM_DecodeChunk(benchmark::State& state) {
  Engine engine;
  kivo_SoundDecoder__ref d(new kivo_SoundDecoder());
  d->open(name("music.ogg").get());
  ArrayRef<int8_t> bytes = Array<int8_t>::make(kivo_Sound::MUSIC_CHUNK_BYTES);
  for (auto _ : state) {
    if (d->read(bytes.get(), 0, bytes->length) < bytes->length) d->rewind();
  }
  state.SetBytesProcessed(state.iterations() * bytes->length);
}
BENCHMARK(BM_DecodeChunk);

void BM_EffectStepFullPool(benchmark::State& state) {
  Engine engine;
  std::vector<kivo_SoundEffect__ref> effects;
  for (int i = 0; i < kivo_Sound::EFFECT_SOURCES; ++i) {
    effects.emplace_back(new kivo_SoundEffect(name("effect.ogg").get()));
    effects.back()->setLooping(true);
    effects.back()->play();
  }
  for (auto _ : state) kivo_Sound::updateEffects();
  for (auto& e : effects) e->stop();
}
BENCHMARK(BM_EffectStepFullPool);

void BM_EffectPlayAndStop(benchmark::State& state) {
  Engine engine;
  kivo_SoundEffect__ref e(new kivo_SoundEffect(name("effect.ogg").get()));
  for (auto _ : state) {
    e->play();
    e->stop();
  }
}
BENCHMARK(BM_EffectPlayAndStop);

}  // namespace
