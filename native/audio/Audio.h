#pragma once
// The native audio layer: the process's one OpenAL device and context, one-call OpenAL wrappers
// and an Ogg Vorbis decoder over libvorbisfile.
//
// Without a device or context (no sound hardware, KV_AUDIO=none, or a failed open) every wrapper
// is a no-op that returns 0, so the program runs silent. KV_AUDIO selects the output:
//   default (or unset)    the system's default device
//   none                  no device at all
//   loopback[:wav=FILE]   OpenAL Soft's loopback device at 44100 Hz, stereo, 16-bit; each call of
//                         native_al_render_frame mixes one frame of samples (optionally appended
//                         to a WAV file), so playback depends only on the number of frames.
// KV_FAIL=alcOpenDevice (or alcCreateContext) makes that call fail, as on a machine without sound.
// The entry point's audio hook reads both settings.
// All calls belong to the main thread.

#include <cstdint>
#include <string>

#include "runtime/Array.h"
#include "runtime/String.h"

// The fields the decoder natives keep for a decoder object.
struct native_DecoderFields {
  int64_t handle = 0;  // the open vorbisfile stream, 0 when closed
  int32_t channels = 0;
  int32_t sampleRate = 0;
  int32_t lengthInSamples = 0;  // sample frames
  int32_t bytesPerFrame = 0;    // channels x 2
  int32_t position = 0;         // sample frames handed out since the open or the last rewind
};

// The loopback mode's rendering: 1470 sample frames (1/30 s at 44100 Hz) per frame.
inline constexpr int32_t NATIVE_AL_RENDER_RATE = 44100;
inline constexpr int32_t NATIVE_AL_FRAME_SAMPLES = 1470;

// Calls to make fail, standing for a machine without sound (the platform's KV_FAIL names them).
struct native_AudioFaults {
  bool openDevice = false;
  bool createContext = false;
};

// Opens the device and context for the mode (KV_AUDIO's syntax; null is the default device) and
// makes the context current, then runs startUp (the sound engine's set-up) whether or not a
// context exists: without one its calls are no-ops. A second open while open does nothing.
void native_al_open(const char* mode, void (*startUp)(), native_AudioFaults faults = {});
// Pause: updates deferred, no context current, the device's output paused.
void native_al_suspend();
// Resume: device output on, context current and processed again.
void native_al_resume();
// Makes no context current, destroys the context, closes the device; the WAV file is finished.
void native_al_close();
// True while a context exists (open and not closed).
bool native_al_has_context();
// True between suspend and resume.
bool native_al_is_suspended();

// Loopback mode: mixes one frame (NATIVE_AL_FRAME_SAMPLES stereo sample frames) into the frame
// block; while suspended the block is silence and the mixer does not advance. Other modes: no-op.
void native_al_render_frame();
// The interleaved stereo block of the last rendered frame (2 x NATIVE_AL_FRAME_SAMPLES values).
const int16_t* native_al_frame_block();
// Loopback mode: mixes `frames` stereo sample frames into out (2 x frames values); the same
// pause rule as native_al_render_frame. Returns false (out untouched) in other modes.
bool native_al_render(int16_t* out, int32_t frames);

// One-call OpenAL wrappers; names and parameters are OpenAL's, passed through unchanged.
int32_t native_al_gen_source_2();
void native_al_gen_source(int32_t n, Array<int32_t>* names);
int32_t native_al_gen_buffer_2();
void native_al_gen_buffer(int32_t n, Array<int32_t>* names, int32_t index);
void native_al_buffer_data(int32_t buffer, int32_t format, Array<int8_t>* data, int32_t size,
                           int32_t frequency);
void native_al_source_play(int32_t source);
void native_al_source_stop(int32_t source);
void native_al_source_queue_buffers(int32_t source, int32_t n, Array<int32_t>* buffers);
void native_al_source_queue_buffers_2(int32_t source, int32_t buffer);
// Unqueues n processed buffers; their names are dropped.
void native_al_source_unqueue_buffers(int32_t source, int32_t n);
void native_al_source_f(int32_t source, int32_t parameter, float value);
void native_al_source_i(int32_t source, int32_t parameter, int32_t value);
int32_t native_al_get_source_i(int32_t source, int32_t parameter);
int32_t native_al_get_error();
// Null when OpenAL has no text for the parameter (or there is no context).
lang_String__ref native_al_get_string(int32_t parameter);

// Decoder natives. Opening an open decoder closes its old stream first. A file that cannot be
// opened or decoded, or has more than two channels, leaves handle 0; a file that exists but does
// not decode is named on standard error, once per path.
void native_decoder_open(native_DecoderFields* d, const lang_String* assetName);
void native_decoder_open_path(native_DecoderFields* d, const char* path);
// Why the file would not open for playing (missing, unreadable, no Ogg Vorbis headers, no
// length, more than two channels, too long), or "" when it opens; reports nothing.
std::string native_decoder_problem(const char* path);
// Decodes whole sample frames into buffer[offset..offset+count); returns the bytes written, 0 at
// the end of the stream (never past its length), when closed or when the range is not inside the
// buffer. A damaged stretch is skipped, and the file named on standard error once; a stream that
// fails to decode is closed.
int32_t native_decoder_read(native_DecoderFields* d, Array<int8_t>* buffer, int32_t offset,
                            int32_t count);
// Back to the start; a stream that cannot go back is closed.
void native_decoder_rewind(native_DecoderFields* d);
// Safe on a closed decoder.
void native_decoder_close(native_DecoderFields* d);
