/*
 * Supplies random numbers, interpolation and rounding up to powers of two. The random functions
 * share one 48-bit seed: next advances it, randomRange reduces the result to a range, and setSeed
 * replaces it, so the same seed and order of calls repeat the same numbers. Sums and products that
 * may overflow are done in unsigned ints, where wrapping is defined.
 */
#include "framework/util/MathUtils.h"

#include <charconv>
#include <cstring>

#include "native/Time.h"

namespace {

constexpr uint64_t SEED_MASK = (uint64_t{1} << 48) - 1;

// Main thread only, like the callers.
uint64_t seed = static_cast<uint64_t>(native_current_time_millis()) & SEED_MASK;

}  // namespace

lang_Class* kivo_util_MathUtils::classObject() {
  static lang_Class c("kivo_util_MathUtils", lang_Object::classObject());
  return &c;
}

void kivo_util_MathUtils::setSeed(int64_t s) noexcept { seed = static_cast<uint64_t>(s) & SEED_MASK; }

bool kivo_util_MathUtils::setSeedFromText(const char* text) noexcept {
  if (!text || !*text) return false;
  const char* end = text + std::strlen(text);
  int64_t value = 0;
  const auto [rest, error] = std::from_chars(text, end, value);
  // A number outside 64 bits sets error, and trailing text such as in "12x" leaves rest before
  // end.
  if (error != std::errc() || rest != end) return false;
  setSeed(value);
  return true;
}

int64_t kivo_util_MathUtils::getSeed() noexcept { return static_cast<int64_t>(seed); }

int32_t kivo_util_MathUtils::next() noexcept {
  // The 64-bit product may wrap, but that loses only bits above the 48 that the mask keeps.
  seed = (seed * 0x5DEECE66DULL + 11) & SEED_MASK;
  return static_cast<int32_t>(seed >> 17);
}

int32_t kivo_util_MathUtils::randomRange(int32_t min, int32_t max) noexcept {
  // For 1 to 6 the span is 6, the remainder 0..5, and adding min gives 1..6.
  int32_t span = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u);
  int32_t r = next();
  // A negative span (a range wider than 2^31) takes the signed remainder, as the generator's
  // users have always seen; only a zero span needs care.
  if (span != 0) r %= span;
  return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(r));
}

int32_t kivo_util_MathUtils::interpolate(int32_t a, int32_t b, int32_t num, int32_t den) noexcept {
  if (den == 0) return b;
  int32_t p = static_cast<int32_t>((static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) * static_cast<uint32_t>(num));
  // INT32_MIN / -1 does not fit an int and can trap, so this divisor negates in unsigned
  // arithmetic instead.
  int32_t q = den == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(p)) : p / den;
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(q));
}

int32_t kivo_util_MathUtils::nextPowerOfTwo(int32_t n) noexcept {
  if (n <= 0) return 0;
  // Subtracting 1 first lets an exact power stay itself: 8 becomes 7, then 8 again, while 9
  // becomes 8, fills to 15 and gives 16.
  uint32_t v = static_cast<uint32_t>(n) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int32_t>(v + 1u);
}
