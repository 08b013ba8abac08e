#pragma once
// Message digests behind one interface: fed any split of a message, finished into a fixed-size
// result. Finishing resets the digest for the next message.

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(kivo_crypto_Digest);

class kivo_crypto_Digest : public lang_Object {
  KV_CLASS(kivo_crypto_Digest, lang_Object)

 public:
  virtual lang_String__ref getName() = 0;
  virtual int32_t getBlockSize() = 0;
  virtual int32_t getDigestSize() = 0;
  virtual void reset() = 0;
  // Absorbs length bytes of data from offset; a range outside the array throws.
  virtual void update(Array<int8_t>* data, int32_t offset, int32_t length) = 0;
  // Writes getDigestSize() bytes into out from offset, then resets.
  virtual void digest(Array<int8_t>* out, int32_t offset) = 0;

  static ArrayRef<int8_t> digestToArray(kivo_crypto_Digest* d);
  static void updateAll(kivo_crypto_Digest* d, Array<int8_t>* data);
};
