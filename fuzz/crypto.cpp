// Outside bytes through the crypto layer. Signed texts of any shape are rejected or accepted
// without a crash, and never leave state behind: a good reply checks after every one. Integers
// read from any bytes round-trip through their minimal form, and reduction and modular
// exponentiation agree with OpenSSL's BN.
#include <openssl/bn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/crypto/HMAC.h"
#include "framework/crypto/RSASignature.h"
#include "framework/crypto/SHA256.h"
#include "framework/net/SignedContent.h"
#include "framework/util/Base64.h"

namespace {

// Aborts instead of using assert, so a failed check ends the run in builds with NDEBUG as well.
void check(bool ok) {
  if (!ok) std::abort();
}

ArrayRef<int8_t> bytes(const uint8_t* p, size_t n) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(n));
  if (n) std::memcpy(a->data, p, n);
  return a;
}

ArrayRef<int8_t> hex(const char* h) {
  size_t n = std::strlen(h) / 2;
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(n));
  // Takes two digits per byte, so h needs an even count; ff parses as 255 and is stored as -1.
  for (size_t i = 0; i < n; ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(std::stoi(std::string(h + 2 * i, 2), nullptr, 16));
  return a;
}

// A 512-bit test key and its signature of REPLY, made once with the openssl command line.
const char* MODULUS =
    "d6b7bf0324eda5c906ac2a12f4f887bb6cdf2db6db0fb64196dc01ee11f73d35fa5fedef754de4788d1ac367b2e498738f28a90d5d6cd206"
    "d87c9300a0e41615";
const char* SIGNATURE =
    "01054a6337ae225f7c241c4f848b55affbd35f9ec9a33eec290c578207f886a20e3a7c55f66a8e53fe5b7bd98d67dd858aedbc7e0555d1"
    "3e6bc3a9f551902554";
const char* REPLY = "{\"nonce\":\"1\"}";

struct Fixture {
  kivo_crypto_RSASignature__ref rsa;
  kivo_crypto_HMAC__ref mac;
  lang_String__ref goodRsa, goodMac;
  Fixture() {
    rsa = new kivo_crypto_RSASignature(new kivo_crypto_SHA256(),
                                       new kivo_crypto_RSAPublicKey(new math_BigInteger(1, hex(MODULUS).get()),
                                                                    math_BigInteger::valueOf(65537)),
                                       nullptr);
    ArrayRef<int8_t> key = bytes(reinterpret_cast<const uint8_t*>("device"), 6);
    mac = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
    ArrayRef<int8_t> reply = bytes(reinterpret_cast<const uint8_t*>(REPLY), std::strlen(REPLY));
    ArrayRef<int8_t> sig = hex(SIGNATURE);
    // Only the public key is here, so the RSA text is put together from the fixed signature:
    // Base64 of the reply, a dot, Base64 of the signature. Changing REPLY would need a new
    // SIGNATURE.
    goodRsa = kivo_util_Base64::encodeString(reply.get(), 0, reply->length)
                  ->concat(lang_String::fromUtf8(".").get())
                  ->concat(kivo_util_Base64::encodeString(sig.get(), 0, sig->length).get());
    goodMac = kivo_net_SignedContent::sign(reply.get(), mac.get());
  }
};

void signedText(const uint8_t* data, size_t size) {
  // Built on the first call and shared by all later ones, so state that one input left in a
  // verifier could show in the checks below.
  static Fixture f;
  std::string latin(reinterpret_cast<const char*>(data), size);
  lang_String__ref text = lang_String::fromLatin1(latin);
  // Either result is allowed for arbitrary text; only the known texts below have a required
  // outcome.
  kivo_net_SignedContent::verify(text.get(), f.rsa.get());
  kivo_net_SignedContent::verify(text.get(), f.mac.get());
  check(kivo_net_SignedContent::verify(f.goodRsa.get(), f.rsa.get()) != nullptr);
  check(kivo_net_SignedContent::verify(f.goodMac.get(), f.mac.get()) != nullptr);
}

struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

// The value of the minimal two's-complement bytes: unsigned, less 2^(8 length) when negative.
Bn bnOf(math_BigInteger* v) {
  ArrayRef<int8_t> t = v->toByteArray();
  Bn r(BN_bin2bn(reinterpret_cast<const unsigned char*>(t->data), t->length, nullptr));
  if (v->signum() < 0) {
    Bn power(BN_new());
    // power starts at 0, so this makes it 2^(8 length): -2 is the byte FE, read as 254, and 254 -
    // 256 gives -2.
    BN_set_bit(power.get(), 8 * t->length);
    BN_sub(r.get(), r.get(), power.get());
  }
  return r;
}

void integers(const uint8_t* data, size_t size) {
  if (size < 3) return;
  // Three parts: the value (two's complement), the modulus and the exponent (unsigned).
  size_t a = 1 + data[0] % (size - 1), b = a + data[1] % (size - a + 1);
  // The modulus is held to 256 bytes and the exponent to 32, which bounds the cost of modPow;
  // bytes past end are ignored. With size 40, data[0] = 9 and data[1] = 20, a is 10, b is 30 and
  // end is 40.
  b = std::min(b, a + 256);
  size_t end = std::min(size, b + 32);
  ArrayRef<int8_t> xs = bytes(data + 1, a - 1), ms = bytes(data + a, b - a), es = bytes(data + b, end - b);
  if (xs->length == 0) return;
  math_BigInteger__ref x = new math_BigInteger(xs.get());
  ArrayRef<int8_t> minimal = x->toByteArray();
  // bitLength leaves out the sign bit, hence the extra one: 127 has 7 bits and takes 1 byte, 128
  // has 8 and takes 2.
  check(minimal->length == x->bitLength() / 8 + 1);
  check(x->equals(math_BigInteger__ref(new math_BigInteger(minimal.get())).get()));
  math_BigInteger__ref m = new math_BigInteger(1, ms.get());
  math_BigInteger__ref e = new math_BigInteger(1, es.get());
  // There is no remainder by zero to compare, and a modulus of no bytes also ends here.
  if (m->signum() == 0) return;
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  Bn bx = bnOf(x.get()), bm = bnOf(m.get()), be = bnOf(e.get()), r(BN_new()), p(BN_new());
  // BN_nnmod gives a remainder in 0..m-1 for a negative x too, as mod has to: -7 by 5 gives 3.
  check(BN_nnmod(r.get(), bx.get(), bm.get(), ctx.get()) == 1);
  check(BN_cmp(bnOf(x->mod(m.get()).get()).get(), r.get()) == 0);
  // Raising the remainder r instead of x gives the same result modulo m, while modPow below gets x
  // unreduced and must cope with a negative or large base itself.
  check(BN_mod_exp(p.get(), r.get(), be.get(), bm.get(), ctx.get()) == 1);
  check(BN_cmp(bnOf(x->modPow(e.get(), m.get()).get()).get(), p.get()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The low bit of the first byte picks the half to run, and neither half sees that byte.
  if (data[0] & 1) {
    integers(data + 1, size - 1);
  } else {
    signedText(data + 1, size - 1);
  }
  return 0;
}
