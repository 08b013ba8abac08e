#include "native/audio/Audio.h"

#include "native/Files.h"
#include "native/TextConversion.h"

#define AL_ALEXT_PROTOTYPES
#include <algorithm>
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Mode { Default, None, Loopback };

struct AudioState {
  ALCcontext* context = nullptr;
  ALCdevice* device = nullptr;  // kept only to pause and resume the device's output
  Mode mode = Mode::Default;
  bool open = false;
  bool suspended = false;
  std::FILE* wav = nullptr;
  uint32_t wavBytes = 0;
  int16_t block[2 * NATIVE_AL_FRAME_SAMPLES] = {};
};

AudioState& audio() {
  static AudioState s;
  return s;
}

bool live() { return audio().context != nullptr; }

void putLe(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// A 16-bit stereo PCM header; the two sizes are written again when the file is finished.
void writeWavHeader(std::FILE* f, uint32_t dataBytes) {
  std::fwrite("RIFF", 1, 4, f);
  putLe(f, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  putLe(f, 16, 4);
  putLe(f, 1, 2);  // PCM
  putLe(f, 2, 2);
  putLe(f, NATIVE_AL_RENDER_RATE, 4);
  putLe(f, NATIVE_AL_RENDER_RATE * 4, 4);
  putLe(f, 4, 2);
  putLe(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  putLe(f, dataBytes, 4);
}

void finishWav() {
  AudioState& s = audio();
  if (!s.wav) return;
  std::fseek(s.wav, 0, SEEK_SET);
  writeWavHeader(s.wav, s.wavBytes);
  std::fclose(s.wav);
  s.wav = nullptr;
  s.wavBytes = 0;
}

void appendWav(const int16_t* samples, int32_t frames) {
  AudioState& s = audio();
  if (!s.wav) return;
  for (int32_t i = 0; i < 2 * frames; ++i) putLe(s.wav, static_cast<uint16_t>(samples[i]), 2);
  s.wavBytes += static_cast<uint32_t>(frames) * 4;
}

// "loopback:wav=FILE" -> the file name, or empty.
std::string wavOption(std::string_view mode) {
  constexpr std::string_view key = ":wav=";
  size_t at = mode.find(key);
  return at == std::string_view::npos ? std::string() : std::string(mode.substr(at + key.size()));
}

// Whether the kernel knows a sound card.
bool hasSoundCard() {
  std::FILE* f = std::fopen("/proc/asound/cards", "r");
  if (!f) return false;
  char line[256];
  bool any = false;
  while (!any && std::fgets(line, sizeof line, f)) any = std::strstr(line, "no soundcards") == nullptr && line[0] != '\n';
  std::fclose(f);
  return any;
}

bool inRange(const void* array, int32_t length, int32_t offset, int32_t count) {
  return array && offset >= 0 && count >= 0 && offset <= length && count <= length - offset;
}

OggVorbis_File* stream(const native_DecoderFields* d) {
  return reinterpret_cast<OggVorbis_File*>(static_cast<intptr_t>(d->handle));
}

constexpr int BIG_ENDIAN_SAMPLES = std::endian::native == std::endian::big ? 1 : 0;

const char* vorbisError(int code) {
  switch (code) {
    case OV_EREAD: return "cannot be read";
    case OV_ENOTVORBIS: return "is not Ogg Vorbis";
    case OV_EVERSION: return "has an unknown Vorbis version";
    case OV_EBADHEADER: return "has a damaged Vorbis header";
    case OV_EFAULT: return "is damaged";
    default: return "cannot be decoded";
  }
}

size_t readFile(void* to, size_t size, size_t n, void* f) {
  return std::fread(to, size, n, static_cast<std::FILE*>(f));
}
int seekFile(void* f, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<std::FILE*>(f), static_cast<off_t>(offset), whence);
}
int closeFile(void* f) { return std::fclose(static_cast<std::FILE*>(f)); }
long tellFile(void* f) { return static_cast<long>(ftello(static_cast<std::FILE*>(f))); }
const ov_callbacks FILE_CALLBACKS = {readFile, seekFile, closeFile, tellFile};

// Every link of a chained stream must play through one source: same channels, same rate.
const char* unplayableLinks(OggVorbis_File* vf) {
  const vorbis_info* first = ov_info(vf, 0);
  if (!first) return "has no stream information";
  for (long i = 1; i < ov_streams(vf); ++i) {
    const vorbis_info* link = ov_info(vf, static_cast<int>(i));
    if (!link || link->channels != first->channels || link->rate != first->rate) {
      return "changes its format between chained streams";
    }
  }
  if (first->rate <= 0 || first->rate > 0x7FFFFFFF) return "has a bad sample rate";
  return nullptr;
}

}  // namespace

void native_al_open(const char* modeText, void (*startUp)(), native_AudioFaults faults) {
  AudioState& s = audio();
  if (s.open) return;
  std::string_view mode = modeText ? modeText : "default";
  s.mode = mode == "none"                 ? Mode::None
           : mode.starts_with("loopback") ? Mode::Loopback
                                          : Mode::Default;
  s.open = true;
  s.suspended = false;
  // One device and one context, opened here; ALUT is not used, so it opens none of its own.
  const bool deviceFails = faults.openDevice;
  const bool contextFails = faults.createContext;
  if (s.mode == Mode::Default) {
    // Without a sound card ALSA's probe prints a page of errors before the program's own line;
    // a sound server, if there is one, is still tried.
    if (!std::getenv("ALSOFT_DRIVERS") && !hasSoundCard()) setenv("ALSOFT_DRIVERS", "-alsa", 0);
    s.device = deviceFails ? nullptr : alcOpenDevice(nullptr);
    if (s.device && !contextFails) s.context = alcCreateContext(s.device, nullptr);
  } else if (s.mode == Mode::Loopback) {
    s.device = deviceFails ? nullptr : alcLoopbackOpenDeviceSOFT(nullptr);
    // The output limiter delays and shapes the signal; tests compare samples, so it is off.
    const ALCint attributes[] = {ALC_FREQUENCY,           NATIVE_AL_RENDER_RATE,
                                 ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     ALC_SHORT_SOFT,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                 0};
    if (s.device && !contextFails) s.context = alcCreateContext(s.device, attributes);
    std::string wav = wavOption(mode);
    if (s.context && !wav.empty()) {
      s.wav = std::fopen(wav.c_str(), "wb");
      if (s.wav) writeWavHeader(s.wav, 0);
    }
  }
  if (s.device && !s.context) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
  if (s.context && alcMakeContextCurrent(s.context) != ALC_TRUE) {
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
  }
  std::memset(s.block, 0, sizeof s.block);
  if (startUp) startUp();
}

void native_al_suspend() {
  AudioState& s = audio();
  if (!s.open || s.suspended) return;
  s.suspended = true;
  if (!s.context) return;
  alcSuspendContext(s.context);
  alcMakeContextCurrent(nullptr);
  // Suspending a context only defers updates in OpenAL Soft; pausing the device silences it.
  alcDevicePauseSOFT(s.device);
}

void native_al_resume() {
  AudioState& s = audio();
  if (!s.open || !s.suspended) return;
  s.suspended = false;
  if (!s.context) return;
  alcDeviceResumeSOFT(s.device);
  alcMakeContextCurrent(s.context);
  alcProcessContext(s.context);
}

void native_al_close() {
  AudioState& s = audio();
  if (!s.open) return;
  if (s.context) {
    ALCdevice* device = alcGetContextsDevice(s.context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    if (device) alcCloseDevice(device);
  }
  finishWav();
  s.context = nullptr;
  s.device = nullptr;
  s.open = false;
  s.suspended = false;
}

bool native_al_has_context() { return live(); }
bool native_al_is_suspended() { return audio().suspended; }

bool native_al_render(int16_t* out, int32_t frames) {
  AudioState& s = audio();
  if (s.mode != Mode::Loopback || !s.context || !out || frames < 0) return false;
  if (s.suspended) {
    std::memset(out, 0, static_cast<size_t>(frames) * 4);
  } else {
    alcRenderSamplesSOFT(s.device, out, frames);
  }
  appendWav(out, frames);
  return true;
}

void native_al_render_frame() { native_al_render(audio().block, NATIVE_AL_FRAME_SAMPLES); }

const int16_t* native_al_frame_block() { return audio().block; }

int32_t native_al_gen_source_2() {
  ALuint name = 0;
  if (live()) alGenSources(1, &name);
  return static_cast<int32_t>(name);
}

void native_al_gen_source(int32_t n, Array<int32_t>* names) {
  if (!live() || !names || n < 0 || n > names->length) return;
  alGenSources(n, reinterpret_cast<ALuint*>(names->data));
}

int32_t native_al_gen_buffer_2() {
  ALuint name = 0;
  if (live()) alGenBuffers(1, &name);
  return static_cast<int32_t>(name);
}

void native_al_gen_buffer(int32_t n, Array<int32_t>* names, int32_t index) {
  if (!live() || !names || !inRange(names, names->length, index, n)) return;
  alGenBuffers(n, reinterpret_cast<ALuint*>(names->data + index));
}

void native_al_buffer_data(int32_t buffer, int32_t format, Array<int8_t>* data, int32_t size,
                           int32_t frequency) {
  if (!live() || !data || !inRange(data, data->length, 0, size)) return;
  alBufferData(static_cast<ALuint>(buffer), format, data->data, size, frequency);
}

void native_al_source_play(int32_t source) {
  if (live()) alSourcePlay(static_cast<ALuint>(source));
}

void native_al_source_stop(int32_t source) {
  if (live()) alSourceStop(static_cast<ALuint>(source));
}

void native_al_source_queue_buffers(int32_t source, int32_t n, Array<int32_t>* buffers) {
  if (!live() || !buffers || n < 0 || n > buffers->length) return;
  alSourceQueueBuffers(static_cast<ALuint>(source), n,
                       reinterpret_cast<const ALuint*>(buffers->data));
}

void native_al_source_queue_buffers_2(int32_t source, int32_t buffer) {
  if (!live()) return;
  ALuint name = static_cast<ALuint>(buffer);
  alSourceQueueBuffers(static_cast<ALuint>(source), 1, &name);
}

void native_al_source_unqueue_buffers(int32_t source, int32_t n) {
  if (!live() || n <= 0) return;
  std::vector<ALuint> names(static_cast<size_t>(n));
  alSourceUnqueueBuffers(static_cast<ALuint>(source), n, names.data());
}

void native_al_source_f(int32_t source, int32_t parameter, float value) {
  if (live()) alSourcef(static_cast<ALuint>(source), parameter, value);
}

void native_al_source_i(int32_t source, int32_t parameter, int32_t value) {
  if (live()) alSourcei(static_cast<ALuint>(source), parameter, value);
}

int32_t native_al_get_source_i(int32_t source, int32_t parameter) {
  ALint value = 0;
  if (live()) alGetSourcei(static_cast<ALuint>(source), parameter, &value);
  return value;
}

int32_t native_al_get_error() { return live() ? alGetError() : AL_NO_ERROR; }

lang_String__ref native_al_get_string(int32_t parameter) {
  const ALchar* text = live() ? alGetString(parameter) : nullptr;
  return native_cstring_to_string(text);
}

void native_decoder_open(native_DecoderFields* d, const lang_String* assetName) {
  std::string path;
  if (native_asset_path(assetName, path)) {
    native_decoder_open_path(d, path.c_str());
  } else {
    native_decoder_open_path(d, nullptr);
  }
}

namespace {

// Opens the file as a playable stream: "" and *out (the caller's, with its length) when it
// opens, else why not, with nothing left open.
std::string openStream(const char* path, OggVorbis_File** out, ogg_int64_t* length) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return errno == ENOENT ? "is missing" : std::strerror(errno);
  struct stat st;
  if (::fstat(fileno(f), &st) == 0 && st.st_size > NATIVE_FILE_MAX_BYTES) {
    std::fclose(f);
    return "is longer than " + std::to_string(NATIVE_FILE_MAX_BYTES) + " bytes";
  }
  auto* vf = new OggVorbis_File();
  // On success the stream owns the file and ov_clear closes it; on failure it is still ours.
  int opened = ov_open_callbacks(f, vf, nullptr, 0, FILE_CALLBACKS);
  if (opened != 0) {
    std::fclose(f);
    delete vf;
    return vorbisError(opened);
  }
  const char* why = unplayableLinks(vf);
  *length = why ? 0 : ov_pcm_total(vf, -1);
  if (!why && (*length < 0 || *length > 0x7FFFFFFF)) why = "has no readable length";
  if (why) {
    ov_clear(vf);
    delete vf;
    return why;
  }
  *out = vf;
  return "";
}

// The open streams' files, so that a damaged stretch met while playing names its file.
std::mutex streamFilesLock;
std::map<const OggVorbis_File*, std::string> streamFiles;

}  // namespace

std::string native_decoder_problem(const char* path) {
  if (!path) return "is missing";
  OggVorbis_File* vf = nullptr;
  ogg_int64_t length = 0;
  if (std::string why = openStream(path, &vf, &length); !why.empty()) return why;
  const int channels = ov_info(vf, 0)->channels;
  ov_clear(vf);
  delete vf;
  return channels < 1 || channels > 2 ? "has more than two channels" : "";
}

void native_decoder_open_path(native_DecoderFields* d, const char* path) {
  if (!d) return;
  native_decoder_close(d);
  if (!path) return;
  OggVorbis_File* vf = nullptr;
  ogg_int64_t length = 0;
  if (const std::string why = openStream(path, &vf, &length); !why.empty()) {
    kv_report_file_once("sound", path, why);
    return;
  }
  d->handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(vf));
  {
    std::lock_guard<std::mutex> g(streamFilesLock);
    streamFiles[vf] = path;
  }
  const int channels = ov_info(vf, 0)->channels;
  if (channels < 1 || channels > 2) {
    native_decoder_close(d);
    return;
  }
  d->lengthInSamples = static_cast<int32_t>(length);
  d->position = 0;
  d->sampleRate = static_cast<int32_t>(ov_info(vf, 0)->rate);
  d->channels = channels;
  d->bytesPerFrame = channels * 2;
}

namespace {

void reportDamage(const OggVorbis_File* vf) {
  std::string path;
  {
    std::lock_guard<std::mutex> g(streamFilesLock);
    const auto found = streamFiles.find(vf);
    if (found == streamFiles.end()) return;
    path = found->second;
  }
  kv_report_file_once("sound", path, "is damaged: a stretch of it is skipped");
}

}  // namespace

int32_t native_decoder_read(native_DecoderFields* d, Array<int8_t>* buffer, int32_t offset,
                            int32_t count) {
  if (!d || d->handle == 0 || !buffer || !inRange(buffer, buffer->length, offset, count)) return 0;
  if (d->bytesPerFrame <= 0) return 0;
  // Whole frames only: the library hands out whole frames, so it is never asked for less. Never
  // past the length either: damaged page positions can make the audio run longer than it says.
  const int32_t want = std::min(count / d->bytesPerFrame, d->lengthInSamples - d->position) * d->bytesPerFrame;
  char* at = reinterpret_cast<char*>(buffer->data + offset);
  int32_t done = 0;
  // A damaged stretch shows as a hole and the stream goes on after it; a run of holes is the end.
  for (int holes = 0; done < want && holes < 16;) {
    int link = 0;
    long n = ov_read(stream(d), at + done, want - done, BIG_ENDIAN_SAMPLES, 2, 1, &link);
    if (n == OV_HOLE) {
      if (holes++ == 0) reportDamage(stream(d));
      continue;
    }
    if (n < 0) {
      // Any other failure is for good: a link whose codebooks do not build fails here, and the
      // library would build them again on the next read and decode with the ones it left
      // empty, dividing by zero. The stream ends instead.
      native_decoder_close(d);
      break;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  d->position += done / d->bytesPerFrame;
  return done;
}

void native_decoder_rewind(native_DecoderFields* d) {
  if (!d || d->handle == 0) return;
  // A failed seek is as final as a failed read (the seek builds the codebooks too).
  if (ov_pcm_seek(stream(d), 0) == 0) {
    d->position = 0;
  } else {
    native_decoder_close(d);
  }
}

void native_decoder_close(native_DecoderFields* d) {
  if (!d || d->handle == 0) return;
  OggVorbis_File* vf = stream(d);
  {
    std::lock_guard<std::mutex> g(streamFilesLock);
    streamFiles.erase(vf);
  }
  ov_clear(vf);
  delete vf;
  d->handle = 0;
}
