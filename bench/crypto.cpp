// Digests, HMAC, RSA verification and modular exponentiation, side by side with OpenSSL on the
// same inputs. Before any timing, every result is checked against OpenSSL's.
//   taskset -c 2 bench_crypto --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Set OPENSSL_ia32cap=:~0x20000000 to run OpenSSL's SHA without the CPU's SHA extensions.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/crypto/HMAC.h"
#include "framework/crypto/RSASignature.h"
#include "framework/crypto/SHA1.h"
#include "framework/crypto/SHA256.h"

namespace {

// Ends the whole process with status 1, so no timing is printed for a result that did not match.
// Being noreturn, it lets callers go on without a return path of their own.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "correctness gate failed: %s\n", what.c_str());
  std::exit(1);
}

// Copies into the engine's signed byte array. The empty case skips memcpy because data() of an
// empty vector may be null, which memcpy does not allow even for zero bytes; the 0-byte digest
// benchmark comes through here.
ArrayRef<int8_t> bytes(const std::vector<unsigned char>& v) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(v.size()));
  if (!v.empty()) std::memcpy(a->data, v.data(), v.size());
  return a;
}

// The way back from bytes(): the bit patterns stay as they are, so a stored -1 comes out as 0xFF
// and compares equal to OpenSSL's unsigned output.
std::vector<unsigned char> raw(const Array<int8_t>* a) {
  return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(a->data),
                                    reinterpret_cast<const unsigned char*>(a->data) + a->length);
}

// The same n gives the same bytes on each call, so both sides of a comparison hash identical
// input. The values wrap at 256: 7, 138, then 269 - 256 = 13. As 131 is odd, the sequence repeats
// only after 256 bytes.
std::vector<unsigned char> message(size_t n) {
  std::vector<unsigned char> m(n);
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<unsigned char>(i * 131 + 7);
  return m;
}

// ---- digests

template <class Digest>
void ours(benchmark::State& state, const EVP_MD* md) {
  const std::vector<unsigned char> m = message(static_cast<size_t>(state.range(0)));
  ArrayRef<int8_t> in = bytes(m);
  Ref<Digest> d = new Digest();
  ArrayRef<int8_t> out = Array<int8_t>::make(d->getDigestSize());
  unsigned char expected[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(m.data(), m.size(), expected, &n, md, nullptr);
  d->update(in.get(), 0, in->length);
  d->digest(out.get(), 0);
  // Vector comparison covers the length too, so a wrong getDigestSize() fails here as well as a
  // wrong byte.
  if (raw(out.get()) != std::vector<unsigned char>(expected, expected + n)) fail("digest");
  for (auto _ : state) {
    // The object is reused with no reset call, so the loop relies on digest() leaving it ready for
    // a new message.
    d->update(in.get(), 0, in->length);
    d->digest(out.get(), 0);
    benchmark::DoNotOptimize(out->data);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void openssl(benchmark::State& state, const EVP_MD* md) {
  const std::vector<unsigned char> m = message(static_cast<size_t>(state.range(0)));
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  for (auto _ : state) {
    // The one-shot call sets up and frees a context each time, and that is part of the time
    // measured; it shows most at the small sizes.
    EVP_Digest(m.data(), m.size(), out, &n, md, nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SHA256_Ours(benchmark::State& s) { ours<kivo_crypto_SHA256>(s, EVP_sha256()); }
void BM_SHA256_OpenSSL(benchmark::State& s) { openssl(s, EVP_sha256()); }
void BM_SHA1_Ours(benchmark::State& s) { ours<kivo_crypto_SHA1>(s, EVP_sha1()); }
void BM_SHA1_OpenSSL(benchmark::State& s) { openssl(s, EVP_sha1()); }

// The small sizes sit around the padding boundary of the 64-byte block. 55 bytes plus the 0x80
// byte and the 8-byte length make exactly 64, one block; a 64-byte message needs a second block
// for its padding; 0 is padding alone.
#define KV_SIZES Arg(0)->Arg(55)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20)
BENCHMARK(BM_SHA256_Ours)->KV_SIZES;
BENCHMARK(BM_SHA256_OpenSSL)->KV_SIZES;
BENCHMARK(BM_SHA1_Ours)->KV_SIZES;
BENCHMARK(BM_SHA1_OpenSSL)->KV_SIZES;

// ---- HMAC-SHA-256 of a typical signed request

const std::vector<unsigned char> HMAC_KEY = message(36);

void BM_HMAC_SHA256_Ours(benchmark::State& state) {
  const std::vector<unsigned char> m = message(static_cast<size_t>(state.range(0)));
  ArrayRef<int8_t> in = bytes(m);
  // The 36-byte key is shorter than SHA-256's 64-byte block, so HMAC fills it up with zeros
  // instead of hashing it first. It is handed over once, outside the timed loop.
  kivo_crypto_HMAC__ref h = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), bytes(HMAC_KEY).get());
  ArrayRef<int8_t> out = Array<int8_t>::make(32);
  unsigned char expected[32];
  size_t n = sizeof expected;
  EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, HMAC_KEY.data(), HMAC_KEY.size(), m.data(), m.size(), expected,
            sizeof expected, &n);
  h->update(in.get(), 0, in->length);
  h->sign(out.get(), 0);
  if (raw(out.get()) != std::vector<unsigned char>(expected, expected + n)) fail("HMAC");
  for (auto _ : state) {
    h->update(in.get(), 0, in->length);
    h->sign(out.get(), 0);
    benchmark::DoNotOptimize(out->data);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_HMAC_SHA256_OpenSSL(benchmark::State& state) {
  const std::vector<unsigned char> m = message(static_cast<size_t>(state.range(0)));
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
  char digest[] = "SHA256";
  // The parameter keeps a pointer to the digest name, so that array has to live as long as params
  // is used; length 0 tells OpenSSL to measure the string itself.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
  unsigned char out[32];
  size_t n = 0;
  for (auto _ : state) {
    // Passing the key again makes OpenSSL redo the key setup in each iteration, so that work is
    // inside its time.
    EVP_MAC_init(ctx.get(), HMAC_KEY.data(), HMAC_KEY.size(), params);
    EVP_MAC_update(ctx.get(), m.data(), m.size());
    EVP_MAC_final(ctx.get(), out, &n, sizeof out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HMAC_SHA256_Ours)->Arg(1024);
BENCHMARK(BM_HMAC_SHA256_OpenSSL)->Arg(1024);

// ---- RSA

struct RsaKey {
  // The initialiser gives the function-pointer deleter its value; without it RsaKey would have no
  // default constructor, which the map in rsaKey() needs to create an entry.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, EVP_PKEY_free};
  math_BigInteger__ref n, e, d;
  std::vector<unsigned char> message, signature;
};

// Reads one number of the key as an engine integer. OpenSSL allocates the BIGNUM because bn starts
// out null, so it is freed here. The bytes are a big-endian magnitude, and the sign argument 1
// keeps a modulus whose top bit is set from being read as negative.
math_BigInteger__ref param(EVP_PKEY* pkey, const char* name) {
  BIGNUM* bn = nullptr;
  if (!EVP_PKEY_get_bn_param(pkey, name, &bn)) fail(name);
  std::vector<unsigned char> b(static_cast<size_t>(BN_num_bytes(bn)));
  BN_bn2bin(bn, b.data());
  BN_free(bn);
  return new math_BigInteger(1, bytes(b).get());
}

// One key per size and exponent, made by OpenSSL, with a signature of a 1 KiB message.
const RsaKey& rsaKey(int bits, unsigned exponent) {
  // Key generation is slow and the library may call a benchmark function several times while it
  // settles on an iteration count, so keys are kept for the whole run. References handed out stay
  // valid, since a std::map does not move its entries when others are added.
  static std::map<std::pair<int, unsigned>, RsaKey> keys;
  auto found = keys.find({bits, exponent});
  if (found != keys.end()) return found->second;
  RsaKey& k = keys[{bits, exponent}];
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                                   EVP_PKEY_CTX_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> e(BN_new(), BN_free);
  BN_set_word(e.get(), exponent);
  EVP_PKEY* pkey = nullptr;
  if (EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) <= 0 ||
      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &pkey) <= 0) {
    fail("RSA key generation");
  }
  k.pkey.reset(pkey);
  k.n = param(pkey, OSSL_PKEY_PARAM_RSA_N);
  k.e = param(pkey, OSSL_PKEY_PARAM_RSA_E);
  k.d = param(pkey, OSSL_PKEY_PARAM_RSA_D);
  k.message = message(1024);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t n = 0;
  // With no padding chosen, OpenSSL signs with PKCS #1 v1.5, so that is the form the engine's
  // verifier is given.
  EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey);
  // The call without a buffer only asks for the size, 256 bytes for a 2048-bit key; the second
  // call signs.
  EVP_DigestSign(md.get(), nullptr, &n, k.message.data(), k.message.size());
  k.signature.resize(n);
  EVP_DigestSign(md.get(), k.signature.data(), &n, k.message.data(), k.message.size());
  return k;
}

void BM_RSAVerify_Ours(benchmark::State& state) {
  const RsaKey& k = rsaKey(static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
  kivo_crypto_RSASignature__ref v =
      new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), new kivo_crypto_RSAPublicKey(k.n, k.e), nullptr);
  ArrayRef<int8_t> m = bytes(k.message);
  ArrayRef<int8_t> s = bytes(k.signature);
  v->update(m.get(), 0, m->length);
  // Checked once before timing; the loop repeats the same input and keeps the result only so that
  // the call is not optimised away.
  if (!v->verify(s.get())) fail("RSA verify");
  for (auto _ : state) {
    v->update(m.get(), 0, m->length);
    benchmark::DoNotOptimize(v->verify(s.get()));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RSAVerify_OpenSSL(benchmark::State& state) {
  const RsaKey& k = rsaKey(static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  for (auto _ : state) {
    EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, k.pkey.get());
    // Returns 1 only for a good signature; 0 and negative values are both failures, hence the test
    // against 1. Hashing the 1 KiB message is part of the time here, as it is in the engine's
    // loop.
    int ok = EVP_DigestVerify(md.get(), k.signature.data(), k.signature.size(), k.message.data(), k.message.size());
    if (ok != 1) fail("OpenSSL verify");
  }
  state.SetItemsProcessed(state.iterations());
}

// Pairs of modulus bits and public exponent. By plain square-and-multiply, 65537 (binary 1,
// fifteen zeros, 1) costs 16 squarings and one multiplication, and 3 costs one of each, so the
// last pair shows how much of a verification is not exponentiation.
#define KV_KEYS Args({1024, 65537})->Args({2048, 65537})->Args({3072, 65537})->Args({4096, 65537})->Args({2048, 3})
BENCHMARK(BM_RSAVerify_Ours)->KV_KEYS;
BENCHMARK(BM_RSAVerify_OpenSSL)->KV_KEYS;

// ---- modular exponentiation with a 2048-bit modulus: the public exponent, then a full one

struct BnDeleter {
  // A deleter type, unlike a function pointer, lets unique_ptr be built from the BIGNUM alone.
  void operator()(BIGNUM* b) const { BN_free(b); }
};

// For non-negative values only, as BN_bin2bn reads an unsigned magnitude. A leading zero byte kept
// for the sign does no harm.
std::unique_ptr<BIGNUM, BnDeleter> toBn(math_BigInteger* v) {
  std::vector<unsigned char> b = raw(v->toByteArray().get());
  return std::unique_ptr<BIGNUM, BnDeleter>(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}

void BM_ModPow2048_Ours(benchmark::State& state) {
  const RsaKey& k = rsaKey(2048, 65537);
  math_BigInteger__ref base = new math_BigInteger(1, bytes(k.signature).get());
  // Argument 0 takes the 17-bit public exponent, 1 the private one, which is about as long as the
  // modulus.
  math_BigInteger__ref exponent = state.range(0) ? k.d : k.e;
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  std::unique_ptr<BIGNUM, BnDeleter> r(BN_new());
  // Montgomery arithmetic needs an odd modulus, which an RSA modulus is. The temporaries from
  // toBn() live until the end of the statement, so the raw pointers stay valid during the call.
  BN_mod_exp_mont(r.get(), toBn(base.get()).get(), toBn(exponent.get()).get(), toBn(k.n.get()).get(), ctx.get(), nullptr);
  if (BN_cmp(r.get(), toBn(base->modPow(exponent.get(), k.n.get()).get()).get()) != 0) fail("modPow");
  for (auto _ : state) benchmark::DoNotOptimize(base->modPow(exponent.get(), k.n.get()));
}

void BM_ModPow2048_OpenSSL(benchmark::State& state) {
  const RsaKey& k = rsaKey(2048, 65537);
  math_BigInteger__ref base = new math_BigInteger(1, bytes(k.signature).get());
  auto b = toBn(base.get());
  auto e = toBn(state.range(0) ? k.d.get() : k.e.get());
  auto n = toBn(k.n.get());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  std::unique_ptr<BIGNUM, BnDeleter> r(BN_new());
  // The operands are converted before the loop, but the null last argument makes OpenSSL build its
  // Montgomery values for the modulus anew in each iteration.
  for (auto _ : state) BN_mod_exp_mont(r.get(), b.get(), e.get(), n.get(), ctx.get(), nullptr);
}

BENCHMARK(BM_ModPow2048_Ours)->Arg(0)->Arg(1);
BENCHMARK(BM_ModPow2048_OpenSSL)->Arg(0)->Arg(1);

// Byte strings to integers and back, as a verification does.
void BM_BytesToIntegerAndBack_Ours(benchmark::State& state) {
  ArrayRef<int8_t> s = bytes(rsaKey(2048, 65537).signature);
  for (auto _ : state) {
    math_BigInteger__ref v = new math_BigInteger(1, s.get());
    benchmark::DoNotOptimize(v->toByteArray());
  }
}

void BM_BytesToIntegerAndBack_OpenSSL(benchmark::State& state) {
  const std::vector<unsigned char>& s = rsaKey(2048, 65537).signature;
  std::vector<unsigned char> out(s.size());
  for (auto _ : state) {
    std::unique_ptr<BIGNUM, BnDeleter> v(BN_bin2bn(s.data(), static_cast<int>(s.size()), nullptr));
    // Pads with zeros on the left to the full 256 bytes, so a signature that begins with a zero
    // byte keeps its length.
    BN_bn2binpad(v.get(), out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_BytesToIntegerAndBack_Ours);
BENCHMARK(BM_BytesToIntegerAndBack_OpenSSL);

}  // namespace
