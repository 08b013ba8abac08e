#pragma once
// A keyframe track: key times (whole frames) and, for every key, one 16.16 value per channel,
// interpolated by one of five types. A datum of the resource table; its data is checked when
// it is read, so evaluation never divides by zero or indexes outside its arrays.

#include "framework/core/Datum.h"

KV_REF(kivo_Curve);

class kivo_Curve : public kivo_Datum {
  KV_CLASS(kivo_Curve, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 3;
  // Makes the datum factory create curves for CLASS_ID (called at start-up).
  static void registerDatumClass();
  static constexpr int32_t LINEAR = 0;
  static constexpr int32_t BLEND = 1;  // chord blend over three keys
  static constexpr int32_t CUBIC = 2;  // four keys
  static constexpr int32_t STEP = 3;
  static constexpr int32_t COSINE = 4;
  static constexpr int32_t MAX_CHANNELS = 4;

  // Receives kivo_Curve::evaluate's values; valid until the next evaluation of any curve.
  static const ArrayRef<int32_t> sharedResult;

  // Key times, key values, channels, type. Throws lang_IllegalArgumentException for fewer than two
  // keys, times that do not ascend strictly within 0..32767, a value count other than keys x
  // channels, or channels outside 1..4; the curve is then left as it was.
  void read(kivo_Resource* reader) override;

  // The last key time (0 before the curve is read).
  int32_t getDuration() const { return duration; }
  // The segment s with keyTimes[s] <= t < keyTimes[s + 1], searched from hint; the first for
  // times before the first key, the last for times at or past the last key.
  int32_t findSegment(int32_t t, int32_t hint) const;
  // Writes `channels` values for time t into out; a type outside 0..4 writes nothing.
  void evaluateInto(int32_t t, Array<int32_t>* out);
  ArrayRef<int32_t> evaluate(int32_t t);

  // The per-type interpolations on the current segment, at fraction u (16.16).
  void interpolateLinear(int32_t u, Array<int32_t>* out) const;
  void interpolateBlend(int32_t u, Array<int32_t>* out) const;
  void interpolateCubic(int32_t u, Array<int32_t>* out) const;
  void interpolateCosine(int32_t u, Array<int32_t>* out) const;

  ArrayRef<int32_t> keyTimes;
  ArrayRef<int32_t> keyValues;
  int32_t channels = 0;
  int32_t type = 0;
  int32_t duration = 0;
  int32_t segment = 0;

 private:
  struct Neighbours {
    int32_t p0, p1, p2, p3;
  };
  // The values around the current segment for channel i. At the ends the missing neighbour is
  // the channel's own end value, never another channel's.
  Neighbours neighbours(int32_t i) const;
};
