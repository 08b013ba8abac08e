// The sound engine's per-frame costs on OpenAL Soft's loopback device: the music step when it
// refills up to four chunks (decoding included), a chunk's decode alone, and the effect step
// over a full pool.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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

void BM_MusicStepRefillingChunks(benchmark::State& state) {
  Engine engine;
  const int32_t chunks = static_cast<int32_t>(state.range(0));
  kivo_SoundMusic__ref music(new kivo_SoundMusic(name("music.ogg").get()));
  music->setLooping(true);
  music->play();
  std::vector<int16_t> out;
  for (auto _ : state) {
    state.PauseTiming();
    // Play out exactly `chunks` buffers so the step has that many to refill.
    int32_t frames = chunks * kivo_Sound::MUSIC_CHUNK_BYTES / 4;
    out.resize(static_cast<size_t>(frames) * 2);
    native_al_render(out.data(), frames);
    state.ResumeTiming();
    kivo_Sound::updateMusic();
  }
  state.SetBytesProcessed(state.iterations() * chunks * kivo_Sound::MUSIC_CHUNK_BYTES);
}
BENCHMARK(BM_MusicStepRefillingChunks)->Arg(1)->Arg(4);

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
