/*
 * Runs SHA-1 and SHA-256 blocks four rounds at a time on x86 SHA instructions, after a CPUID check
 * made once at start-up. Each block routine loads the state into the lane order the instructions
 * expect, runs its groups through a compile-time sequence, adds the block's starting state and
 * finally restores the plain word order. The four w registers form a ring: group G reads slot G %
 * 4 while the other slots are turned into later words. Callers must check
 * kv_sha_instructions_used() first, since the block routines do not.
 */
#include "framework/crypto/ShaInstructions.h"

#include <atomic>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define KV_SHA_X86 1
#endif

namespace {

bool detect() noexcept {
#ifdef KV_SHA_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  // A zero return means the processor lacks that CPUID leaf, so its feature bits can't be read.
  // SSSE3 and SSE4.1 are required too, for the byte shuffles, blends and extracts around the
  // rounds.
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = (b >> 29) & 1;
  return sha && ssse3 && sse41;
#else
  return false;
#endif
}

const bool AVAILABLE = detect();
std::atomic<bool> used{AVAILABLE};

}  // namespace

bool kv_sha_instructions_available() noexcept { return AVAILABLE; }
// Relaxed order is enough: the flag guards no other data.
bool kv_sha_instructions_used() noexcept { return used.load(std::memory_order_relaxed); }
void kv_sha_instructions_use(bool on) noexcept { used.store(on && AVAILABLE, std::memory_order_relaxed); }

#ifdef KV_SHA_X86

namespace {

#define KV_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

struct Sha256State {
  __m128i abef, cdgh;
  __m128i w[4];  // the message words of four consecutive groups of four rounds
};

// Four rounds (group G of 16), and the message schedule steps that fall in them.
template <int G>
KV_SHA_TARGET inline void sha256Group(Sha256State& s) {
  const __m128i cur = s.w[G % 4];
  __m128i k = _mm_add_epi32(cur, _mm_load_si128(reinterpret_cast<const __m128i*>(KV_SHA256_ROUNDS + 4 * G)));
  // Two rounds use the low two words of k and return the new ABEF, while the old ABEF serves as
  // the new CDGH. The names are therefore swapped until the second call below swaps them back.
  s.cdgh = _mm_sha256rnds2_epu32(s.cdgh, s.abef, k);
  if constexpr (G >= 3 && G <= 14) {
    // Words of group G + 1 from those of groups G - 3 (already half scheduled), G - 1 and G.
    __m128i& next = s.w[(G + 1) % 4];
    // Adds the words seven places back. For G = 3, which makes words 16 to 19, these are words 9
    // to 12.
    next = _mm_add_epi32(next, _mm_alignr_epi8(cur, s.w[(G + 3) % 4], 4));
    next = _mm_sha256msg2_epu32(next, cur);
  }
  k = _mm_shuffle_epi32(k, 0x0E);
  s.abef = _mm_sha256rnds2_epu32(s.abef, s.cdgh, k);
  // Must follow the alignr above, which needs group G - 1 unaltered. This starts the words of
  // group G + 3.
  if constexpr (G >= 1 && G <= 12) s.w[(G + 3) % 4] = _mm_sha256msg1_epu32(s.w[(G + 3) % 4], cur);
}

template <int... G>
KV_SHA_TARGET inline void sha256Groups(Sha256State& s, std::integer_sequence<int, G...>) {
  (sha256Group<G>(s), ...);
}

struct Sha1State {
  __m128i abcd, e0, e1;
  __m128i w[4];
};

// Four rounds (group G of 20): E values alternate between e0 and e1.
template <int G>
KV_SHA_TARGET inline void sha1Group(Sha1State& s) {
  __m128i& e = (G % 2 == 0) ? s.e0 : s.e1;
  __m128i& other = (G % 2 == 0) ? s.e1 : s.e0;
  const __m128i cur = s.w[G % 4];
  if constexpr (G == 0) {
    e = _mm_add_epi32(e, cur);
  } else {
    // e holds the ABCD from before the previous group; its A rotated left by 30 is this group's E,
    // added to the top word.
    e = _mm_sha1nexte_epu32(e, cur);
  }
  other = s.abcd;
  if constexpr (G >= 3 && G <= 18) s.w[(G + 1) % 4] = _mm_sha1msg2_epu32(s.w[(G + 1) % 4], cur);
  // G / 5 selects the function and constant for each 20 rounds: group 7, rounds 28 to 31, uses 1.
  s.abcd = _mm_sha1rnds4_epu32(s.abcd, e, G / 5);
  // A slot becomes new words in three steps, one per group: msg1, the xor below, then msg2. Slot 0
  // passes through them in groups 1, 2 and 3 and is words 16 to 19 in group 4.
  if constexpr (G >= 1 && G <= 16) s.w[(G + 3) % 4] = _mm_sha1msg1_epu32(s.w[(G + 3) % 4], cur);
  if constexpr (G >= 2 && G <= 17) s.w[(G + 2) % 4] = _mm_xor_si128(s.w[(G + 2) % 4], cur);
}

template <int... G>
KV_SHA_TARGET inline void sha1Groups(Sha1State& s, std::integer_sequence<int, G...>) {
  (sha1Group<G>(s), ...);
}

}  // namespace

KV_SHA_TARGET void kv_sha256_blocks_cpu(uint32_t state[8], const uint8_t* blocks, size_t count) noexcept {
  // Reverses the bytes of each word: 01 02 03 04 loads as 0x01020304.
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // The instructions keep the state as (a, b, e, f) and (c, d, g, h).
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  Sha256State s;
  s.abef = _mm_alignr_epi8(cdab, efgh, 8);
  s.cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abef = s.abef, cdgh = s.cdgh;
    for (int i = 0; i < 4; ++i) {
      s.w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), swap);
    }
    sha256Groups(s, std::make_integer_sequence<int, 16>{});
    s.abef = _mm_add_epi32(s.abef, abef);
    s.cdgh = _mm_add_epi32(s.cdgh, cdgh);
  }
  const __m128i feba = _mm_shuffle_epi32(s.abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(s.cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

KV_SHA_TARGET void kv_sha1_blocks_cpu(uint32_t state[5], const uint8_t* blocks, size_t count) noexcept {
  // Reverses all 16 bytes, which also puts the first word in the top lane, where the SHA-1
  // instructions expect it.
  const __m128i swap = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
  Sha1State s;
  s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  // The lower lanes must be zero because group 0 adds the message words straight onto this
  // register.
  s.e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  s.e1 = _mm_setzero_si128();
  for (; count > 0; --count, blocks += 64) {
    const __m128i abcd = s.abcd, e = s.e0;
    for (int i = 0; i < 4; ++i) {
      s.w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), swap);
    }
    sha1Groups(s, std::make_integer_sequence<int, 20>{});
    // After 20 groups the last E is in e0 (group 19 set e0 to the state before it).
    s.e0 = _mm_sha1nexte_epu32(s.e0, e);
    s.abcd = _mm_add_epi32(s.abcd, abcd);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(s.abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e0, 3));
}

#else

// Without x86 the availability flag is false, so the digests' check never leads here.
void kv_sha256_blocks_cpu(uint32_t*, const uint8_t*, size_t) noexcept {}
void kv_sha1_blocks_cpu(uint32_t*, const uint8_t*, size_t) noexcept {}

#endif
