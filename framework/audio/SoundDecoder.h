#pragma once
// An Ogg Vorbis stream of an asset, decoded to signed 16-bit interleaved samples; used for the
// music stream and for decoding sound effects whole.

#include "native/audio/Audio.h"
#include "runtime/Runtime.h"

KV_REF(kivo_SoundDecoder);

class kivo_SoundDecoder : public lang_Object, public native_DecoderFields {
  KV_CLASS(kivo_SoundDecoder, lang_Object)

 public:
  ~kivo_SoundDecoder() override;

  // Opens the named asset, closing any stream open before. When it cannot be opened (missing,
  // undecodable, more than two channels) the decoder is closed with every field 0.
  void open(lang_String* name);
  // One decode call: whole sample frames into bytes[offset..offset+count); the bytes written,
  // 0 at the end of the stream.
  int32_t decode(Array<int8_t>* bytes, int32_t offset, int32_t count);
  // Decodes until count bytes are read or the stream ends; the total, -1 on a decode error.
  // A closed decoder, or a range outside the array, reads nothing (0).
  int32_t read(Array<int8_t>* bytes, int32_t offset, int32_t count);
  // Back to the first sample.
  void rewind();
  // Frees the stream; safe when closed.
  void close();
  // Closes the stream and sets every field to 0.
  void reset();

  bool isOpen() const noexcept { return handle != 0; }
  int32_t getChannels() const noexcept { return channels; }
  int32_t getSampleRate() const noexcept { return sampleRate; }
  int32_t getLengthInSamples() const noexcept { return lengthInSamples; }
  int32_t getBytesPerFrame() const noexcept { return bytesPerFrame; }
  // The size of the whole decoded stream.
  int32_t getByteLength() const noexcept { return lengthInSamples * bytesPerFrame; }

  // The decoder that sound effects are decoded with, created on first use.
  static kivo_SoundDecoder__ref getShared();
  // Drops the shared decoder (the audio engine's release).
  static void releaseShared();
};
