/*
 * Evaluates keyframe tracks. read checks a whole record before storing it; evaluateInto then finds
 * the segment around a time, turns the time into a 16.16 fraction and hands it to the
 * interpolation for the type. The interpolations take their segment from the object, so an
 * evaluation changes the curve.
 */
#include "framework/math/Curve.h"

#include <string>

#include "framework/core/DatumManager.h"
#include "framework/math/FP.h"

void kivo_Curve::registerDatumClass() {
  kivo_DatumManager::registerClass(CLASS_ID, [] { return kivo_Datum__ref(new kivo_Curve()); });
}

namespace {

// Also whenever curves are linked at all; the start-up registers them explicitly as well.
[[maybe_unused]] const bool registered = (kivo_Curve::registerDatumClass(), true);

}  // namespace

const ArrayRef<int32_t> kivo_Curve::sharedResult = Array<int32_t>::make(4);

namespace {

[[noreturn]] void refuse(const std::string& why) {
  kv_throw<lang_IllegalArgumentException>(std::string_view("curve data: " + why));
}

}  // namespace

void kivo_Curve::read(kivo_Resource* reader) {
  ArrayRef<int32_t> times = reader->readIntArray();
  ArrayRef<int32_t> values = reader->readIntArray();
  int32_t c = reader->readUnsignedByte();
  int32_t t = reader->readUnsignedByte();
  int32_t n = times->length;
  if (n < 2) refuse(std::to_string(n) + " keys; at least two are needed");
  for (int32_t j = 0; j < n; ++j) {
    int32_t time = (*times)[j];
    // 32767 is the largest whole part of a 16.16 number, so differences of key times still fit
    // after the shift by 16.
    if (time < 0 || time > 32767) refuse("key time " + std::to_string(time) + " outside 0..32767");
    if (j > 0 && time <= (*times)[j - 1]) refuse("key times do not ascend at key " + std::to_string(j));
  }
  if (c < 1 || c > MAX_CHANNELS) refuse(std::to_string(c) + " channels");
  if (values->length != n * c) {
    refuse(std::to_string(values->length) + " values for " + std::to_string(n) + " keys of " + std::to_string(c) +
           " channels");
  }
  keyTimes = times;
  keyValues = values;
  channels = c;
  type = t;
  duration = (*times)[n - 1];
}

int32_t kivo_Curve::findSegment(int32_t t, int32_t hint) const {
  const Array<int32_t>& k = *keyTimes;
  int32_t n = k.length;
  if (k[n - 1] <= t) return n - 2;
  if (t <= k[0]) return 0;
  int32_t lo = 0, hi = n - 1;
  // evaluateInto passes the segment of its last call, which can be too high once a shorter curve
  // has been read; the search then starts at 0. With keys 0, 10, 20, 40 and t 25, hint 0 leads to
  // mid 1, then to 2, which is returned.
  int32_t mid = hint >= 0 && hint <= n - 2 ? hint : 0;
  // keyTimes[lo] <= t < keyTimes[hi] holds throughout, so this ends.
  for (;;) {
    if (t < k[mid]) {
      hi = mid;
      mid = (lo + hi) / 2;
    } else if (t >= k[mid + 1]) {
      lo = mid;
      mid = (lo + hi) / 2;
    } else {
      return mid;
    }
  }
}

kivo_Curve::Neighbours kivo_Curve::neighbours(int32_t i) const {
  const Array<int32_t>& v = *keyValues;
  int32_t last = keyTimes->length - 2;
  // Values lie key by key, channels side by side: with 2 channels, segment 1 and channel 1, k is 3
  // and p0 to p3 are values 1, 3, 5 and 7.
  int32_t k = segment * channels + i;
  int32_t p1 = v[k], p2 = v[k + channels];
  int32_t p0 = segment == 0 ? p1 : v[k - channels];
  int32_t p3 = segment == last ? p2 : v[k + 2 * channels];
  return {p0, p1, p2, p3};
}

void kivo_Curve::interpolateLinear(int32_t u, Array<int32_t>* out) const {
  for (int32_t i = 0; i < channels; ++i) {
    Neighbours p = neighbours(i);
    (*out)[i] = p.p1 + kivo_FP::mul(u, p.p2 - p.p1);
  }
}

void kivo_Curve::interpolateBlend(int32_t u, Array<int32_t>* out) const {
  int32_t u2 = kivo_FP::mul(u, u);
  for (int32_t i = 0; i < channels; ++i) {
    Neighbours p = neighbours(i);
    // p1 + d1 runs along the chord from p1 to p2, p2 + d2 along the chord from p2 to p3 extended
    // backwards. Weighting the second by u squared gives p1 at u 0 and p2 at u 1.
    int32_t d1 = kivo_FP::mul(p.p2 - p.p1, u);
    int32_t d2 = kivo_FP::mul(p.p3 - p.p2, u - kivo_FP::ONE);
    (*out)[i] = kivo_FP::mul(p.p2 + d2, u2) + kivo_FP::mul(p.p1 + d1, kivo_FP::ONE - u2);
  }
}

void kivo_Curve::interpolateCubic(int32_t u, Array<int32_t>* out) const {
  int32_t u2 = kivo_FP::mul(u, u);
  for (int32_t i = 0; i < channels; ++i) {
    Neighbours p = neighbours(i);
    // Coefficients of a cubic that starts at p1; at u 1 their sum with p1 cancels to p2, so
    // neighbouring segments meet at the keys.
    int32_t c3 = (p.p1 + p.p3) - p.p0 - p.p2;
    int32_t c2 = p.p0 - p.p1 - c3;
    int32_t c1 = p.p2 - p.p0;
    (*out)[i] = (kivo_FP::mul(kivo_FP::mul(c3, u), u2) + kivo_FP::mul(c2, u2)) + kivo_FP::mul(c1, u) + p.p1;
  }
}

void kivo_Curve::interpolateCosine(int32_t u, Array<int32_t>* out) const {
  // 32768 is one half, so w eases from 0 to 1 while the cosine falls from 1 to -1; halfway, at u
  // 32768, w is 32768 too.
  int32_t w = kivo_FP::mul(kivo_FP::ONE - kivo_FP::cos(kivo_FP::mul(u, kivo_FP::PI)), 32768);
  for (int32_t i = 0; i < channels; ++i) {
    Neighbours p = neighbours(i);
    (*out)[i] = p.p1 + kivo_FP::mul(w, p.p2 - p.p1);
  }
}

void kivo_Curve::evaluateInto(int32_t t, Array<int32_t>* out) {
  if (!keyTimes) kv_throw<lang_IllegalStateException>(std::string_view("curve evaluated before it was read"));
  if (!out || out->length < channels) kv_throw_index_out_of_bounds(channels - 1, out ? out->length : 0);
  const Array<int32_t>& k = *keyTimes;
  int32_t n = k.length;
  if (t > k[n - 1]) t = k[n - 1];
  // Stored before the switch because neighbours reads it, and kept as the next call's hint.
  segment = findSegment(t, segment);
  // Times are at most 32767 apart after reading, so the shifted span is never 0.
  int32_t u = kivo_FP::div(static_cast<int32_t>(static_cast<uint32_t>(t - k[segment]) << 16),
                           (k[segment + 1] - k[segment]) << 16);
  switch (type) {
    case LINEAR: interpolateLinear(u, out); break;
    case BLEND: interpolateBlend(u, out); break;
    case CUBIC: interpolateCubic(u, out); break;
    case STEP:
      for (int32_t i = 0; i < channels; ++i) (*out)[i] = neighbours(i).p1;
      break;
    case COSINE: interpolateCosine(u, out); break;
    default: break;
  }
}

ArrayRef<int32_t> kivo_Curve::evaluate(int32_t t) {
  evaluateInto(t, sharedResult.get());
  return sharedResult;
}
