/*
 * Checks the RSA signature class against OpenSSL, which serves as the independent reference, with
 * keys of 1024, 2048 and 1025 bits. A message is fed in with updateAll and used up by verify or
 * signToArray, so several tests reuse one object to show that a finished or failed call leaves no
 * bytes for the next. The raw tests go below that layer: they call publicOp and privateOp
 * directly, sign hand-built blocks and try constructor arguments that must be refused. The
 * encoding tests at the end need no key and pin down the static helpers that build and size the
 * padded block.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include "OpenSSLKeys.h"
#include "support/Expect.h"

namespace {

// Feeds the whole message and then verifies, so v must hold no earlier bytes when this is called.
// The signature may be null, which has to give false and not an exception.
bool verifies(kivo_crypto_RSASignature* v, const std::string& message, Array<int8_t>* signature) {
  kivo_crypto_Signature::updateAll(v, bytesOf(message).get());
  return v->verify(signature);
}

// Works on a copy made through toRaw, so the caller's signature stays good for later checks. Bit 0
// is the lowest: byte 0x01 with bit 7 flipped becomes 0x81.
ArrayRef<int8_t> flipped(Array<int8_t>* a, int32_t byte, int bit) {
  ArrayRef<int8_t> c = bytesOf(toRaw(a));
  (*c)[byte] = static_cast<int8_t>((*c)[byte] ^ (1 << bit));
  return c;
}

// n + delta over big-endian bytes, carrying or borrowing through every byte (keys are random, so
// the last byte of n can be 0x01 or 0xFF).
ArrayRef<int8_t> offsetBy(Array<int8_t>* n, int delta) {
  // The copy matters because callers pass the key's own modulusBytes, which later checks still
  // read.
  ArrayRef<int8_t> c = bytesOf(toRaw(n));
  // Runs from the last byte and stops once nothing is carried. For 01 FF and +1, the last byte
  // becomes 00 with carry 1, then the first becomes 02 and the loop ends. A carry out of the first
  // byte is dropped, so the length never changes.
  for (int32_t i = c->length - 1; i >= 0 && delta != 0; --i) {
    // Without the unsigned cast a byte of 0xFF would count as -1 and look like a borrow.
    int v = static_cast<uint8_t>((*c)[i]) + delta;
    // For byte 0x01 and delta -2, v is -1: the byte is stored as 0xFF and -1 moves on to the next
    // byte.
    delta = v < 0 ? -1 : (v > 0xFF ? 1 : 0);
    (*c)[i] = static_cast<int8_t>(v & 0xFF);
  }
  return c;
}

// The parameter is the modulus size in bits.
class RSASignatureTest : public testing::TestWithParam<int> {};

TEST_P(RSASignatureTest, AgreesWithOpenSSL) {
  const Key& k = key(GetParam());
  // Rounds up to whole bytes: 1024 bits give 128, and 1025 bits give (1025 + 7) / 8 = 129.
  const int32_t length = (GetParam() + 7) / 8;
  const std::string message = "the service's reply";
  for (bool sha256 : {true, false}) {
    SCOPED_TRACE(sha256 ? "SHA-256" : "SHA-1");
    kivo_crypto_RSASignature__ref v = verifier(k, sha256);
    EXPECT_EQ(v->getLength(), length);
    ArrayRef<int8_t> s = opensslSign(k, message, sha256 ? "sha256" : "sha1");
    // Has to stop the test on a mismatch, because the lines below index into s by length.
    ASSERT_EQ(s->length, length);
    EXPECT_TRUE(verifies(v.get(), message, s.get()));
    // The text differs only in its last letter, so length plays no part and the hash alone must
    // cause the refusal.
    EXPECT_FALSE(verifies(v.get(), "the service's replz", s.get()));
    // Still a full-length signature, with just the lowest bit of the number changed; the next
    // check changes a high bit in the middle.
    EXPECT_FALSE(verifies(v.get(), message, flipped(s.get(), length - 1, 0).get()));
    EXPECT_FALSE(verifies(v.get(), message, flipped(s.get(), length / 2, 7).get()));
    // Signing with the private key gives openssl's bytes (the scheme is deterministic).
    kivo_crypto_Signature::updateAll(v.get(), bytesOf(message).get());
    EXPECT_EQ(toHex(kivo_crypto_Signature::signToArray(v.get()).get()), toHex(s.get()));
  }
}

TEST_P(RSASignatureTest, BoundarySignaturesFailAndLeaveNothingBehind) {
  const Key& k = key(GetParam());
  const int32_t length = (GetParam() + 7) / 8;
  const std::string message = "login reply";
  ArrayRef<int8_t> good = opensslSign(k, message, "sha256");
  ArrayRef<int8_t> above = offsetBy(k.modulusBytes.get(), +1);
  struct Case {
    const char* name;
    ArrayRef<int8_t> signature;
  };
  // The "one byte long" row has the same numeric value as the good signature, since a leading zero
  // adds nothing, so only a length check can refuse it. The rows from n upwards have the right
  // length and need a range check. Zero is in range, but its power is zero too, which cannot match
  // a block that starts 00 01.
  const Case cases[] = {
      {"one byte short", bytesOf(toRaw(good.get()).substr(1))},
      {"one byte long", bytesOf(std::string(1, '\0') + toRaw(good.get()))},
      {"s = n", k.modulusBytes},
      {"s = n + 1", above},
      {"all ones", bytesOf(std::string(static_cast<size_t>(length), '\xff'))},
      {"zero", Array<int8_t>::make(length)},
      {"empty", Array<int8_t>::make(0)},
      {"null", nullptr},
  };
  // The good signature is made with SHA-256, so the verifier built without a second argument has
  // to use that hash.
  kivo_crypto_RSASignature__ref v = verifier(k);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(verifies(v.get(), message, c.signature.get()));
    // The same object checks the next reply over its own bytes only.
    EXPECT_TRUE(verifies(v.get(), message, good.get()));
  }
}

// 1025 is not a multiple of 8: the modulus takes 129 bytes and its first byte is 0x01, which
// catches code that assumes a full top byte.
INSTANTIATE_TEST_SUITE_P(KeySizes, RSASignatureTest, testing::Values(1024, 2048, 1025));

TEST(RSASignatureRawTest, ModPowMatchesOpenSSLsRawOperation) {
  for (int bits : {1024, 2048, 1025}) {
    SCOPED_TRACE(bits);
    const Key& k = key(bits);
    kivo_crypto_RSASignature__ref v = verifier(k);
    ArrayRef<int8_t> s = opensslSign(k, "raw", "sha256");
    const std::string sig = k.dir + "/raw.sig";
    writeFile(sig, toRaw(s.get()));
    // With no padding mode the command returns the whole block s^e mod n, leading zeros included,
    // so publicOp must return the full modulus length to match.
    std::string recovered = run("openssl pkeyutl -verifyrecover -pubin -inkey " + shellQuoted(k.publicPem) +
                                " -pkeyopt rsa_padding_mode:none -in " + shellQuoted(sig));
    EXPECT_EQ(toHex(v->publicOp(s.get()).get()), toHex(bytesOf(recovered).get()));
    // (m^d)^e = m, with m near the top of the range.
    ArrayRef<int8_t> m = offsetBy(k.modulusBytes.get(), -2);
    // Here m is n - 2. Comparing hex text also checks that both operations keep the full byte
    // length.
    EXPECT_EQ(toHex(v->publicOp(v->privateOp(m.get()).get()).get()), toHex(m.get()));
  }
}

// A signature kept as a number loses its leading zero byte, so both directions must restore the
// fixed width of 128. At least about one signature in 256 starts with 00, which makes 20000 tries
// ample.
TEST(RSASignatureRawTest, SignatureWithALeadingZeroByte) {
  // Search, with OpenSSL's signer on the same key, for a message whose signature starts with 00.
  const Key& k = key(1024);
  FILE* f = std::fopen(k.privatePem.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // The deleter frees the key even when an assertion leaves the test early. The file is closed
  // before the key is checked for the same reason.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), EVP_PKEY_free);
  std::fclose(f);
  ASSERT_TRUE(pkey);
  std::string message;
  // Starts with a nonzero byte so that the loop is entered; 128 is the signature length for 1024
  // bits.
  std::string s(128, '\x01');
  for (int i = 0; i < 20000 && s[0] != 0; ++i) {
    message = "nonce " + std::to_string(i);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Goes in as the room available and comes back as the length written, so it is set anew on
    // each round.
    size_t n = s.size();
    ASSERT_TRUE(EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) == 1 &&
                EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(s.data()), &n,
                               reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
                n == 128);
  }
  // The loop also ends when the tries run out. When it ends on a hit, message and s still belong
  // together, because the condition is tested before the next message is made.
  ASSERT_EQ(s[0], 0) << "no signature with a leading zero byte found";
  kivo_crypto_RSASignature__ref v = verifier(k);
  EXPECT_TRUE(verifies(v.get(), message, bytesOf(s).get()));
  kivo_crypto_Signature::updateAll(v.get(), bytesOf(message).get());
  EXPECT_EQ(toHex(kivo_crypto_Signature::signToArray(v.get()).get()), toHex(bytesOf(s).get()));
  // The command line agrees.
  writeFile(k.dir + "/zero.msg", message);
  writeFile(k.dir + "/zero.sig", s);
  EXPECT_NE(run("openssl dgst -sha256 -verify " + shellQuoted(k.publicPem) + " -signature " + shellQuoted(k.dir + "/zero.sig") +
                " " + shellQuoted(k.dir + "/zero.msg"))
                .find("Verified OK"),
            std::string::npos);
}

// privateOp applies the private key to whatever block it is given, so each block here carries a
// genuine signature. Verification therefore has to turn on the exact content of the block, with
// the first row as the control.
TEST(RSASignatureRawTest, OtherEncodingsOfTheRightHashAreRejected) {
  const Key& k = key(1024);
  kivo_crypto_RSASignature__ref v = verifier(k);
  const std::string message = "abc";
  kivo_crypto_SHA256__ref sha = new kivo_crypto_SHA256();
  kivo_crypto_Digest::updateAll(sha.get(), bytesOf(message).get());
  const std::string h = toHex(kivo_crypto_Digest::digestToArray(sha.get()).get());
  // Sizes are in hex digits, two per byte. A t of 51 bytes gets 128 - 3 - 51 = 74 bytes of ff, and
  // 2 + 74 + 1 + 51 makes 128.
  auto padded = [](const std::string& blockType, const std::string& t) {
    return blockType + std::string(2 * (128 - 3 - t.size() / 2), 'f') + "00" + t;
  };
  struct Case {
    const char* name;
    std::string em;
    bool valid;
  };
  // The row without NULL parameters shortens both enclosing DER lengths by two, 31 to 2f and 0d to
  // 0b, so it is still well formed. The SHA-1 row carries the first 20 bytes of the SHA-256 hash,
  // which is 40 digits. The last row gives up one padding byte to make room for its extra 00.
  const Case cases[] = {
      {"the encoding", padded("0001", "3031300d060960864801650304020105000420" + h), true},
      {"no NULL parameters", padded("0001", "302f300b0609608648016503040201" "0420" + h), false},
      {"block type 2", padded("0002", "3031300d060960864801650304020105000420" + h), false},
      {"SHA-1 identifier", padded("0001", "3021300906052b0e03021a05000414" + h.substr(0, 40)), false},
      {"bytes after the hash", padded("0001", "3031300d060960864801650304020105000420" + h + "00"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the table: a block of the wrong size would be refused for its length and prove
    // nothing about its content.
    ASSERT_EQ(c.em.size(), 256u);
    // The leading 00 keeps the block below the 1024-bit modulus, so it is a valid input for
    // privateOp.
    ArrayRef<int8_t> s = v->privateOp(fromHex(c.em).get());
    EXPECT_EQ(verifies(v.get(), message, s.get()), c.valid);
  }
}

TEST(RSASignatureRawTest, KeysThatCouldNeverVerifyAreRefused) {
  const Key& k = key(1024);
  ArrayRef<int8_t> unsignedModulus = k.modulusBytes;  // top bit set, no leading zero
  // 1 + 60 + 1 bytes make 62, the least that holds 51 bytes of encoding, 8 of padding and 3 fixed
  // ones. The leading 1 argument makes the number positive and the final 01 makes it odd.
  math_BigInteger__ref sixtyTwo = new math_BigInteger(1, bytesOf("\x80" + std::string(60, '\0') + "\x01").get());
  math_BigInteger__ref sixtyOne = new math_BigInteger(1, bytesOf("\x80" + std::string(59, '\0') + "\x01").get());
  struct Case {
    const char* name;
    math_BigInteger__ref n, e;
    bool accepted;
  };
  // The negative row passes the bytes without a sign argument, so the set top bit makes the number
  // negative. The even row replaces the last of 256 hex digits with 0.
  const Case cases[] = {
      {"the key", k.n, k.e, true},
      {"a 62-byte modulus", sixtyTwo, k.e, true},
      {"modulus read as negative", new math_BigInteger(unsignedModulus.get()), k.e, false},
      {"even modulus", new math_BigInteger(1, fromHex(toHex(unsignedModulus.get()).substr(0, 255) + "0").get()), k.e, false},
      {"61-byte modulus", sixtyOne, k.e, false},
      {"zero modulus", math_BigInteger::valueOf(0), k.e, false},
      {"exponent 1", k.n, math_BigInteger::valueOf(1), false},
      {"exponent 3", k.n, math_BigInteger::valueOf(3), true},
      {"even exponent", k.n, math_BigInteger::valueOf(65536), false},
      {"negative exponent", k.n, math_BigInteger::valueOf(-65537), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.accepted) {
      KV_EXPECT_NO_THROW(kivo_crypto_RSASignature__ref(
          new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), new kivo_crypto_RSAPublicKey(c.n, c.e), nullptr)));
    } else {
      // Both constructors run inside the expression, so the refusal may come from the key or from
      // the signature.
      KV_EXPECT_THROW(new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), new kivo_crypto_RSAPublicKey(c.n, c.e), nullptr),
                      lang_IllegalArgumentException);
    }
  }
  KV_EXPECT_THROW(new kivo_crypto_RSAPublicKey(nullptr, k.e), lang_IllegalArgumentException);
  KV_EXPECT_THROW(new kivo_crypto_RSAPrivateKey(k.n, nullptr), lang_IllegalArgumentException);
}

TEST(RSASignatureRawTest, MissingKeysAndTheMessageState) {
  const Key& k = key(1024);
  const std::string message = "payload";
  kivo_crypto_RSASignature__ref signer =
      new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), nullptr, new kivo_crypto_RSAPrivateKey(k.n, k.d));
  EXPECT_EQ(signer->getLength(), 128);
  // A verify without a public key throws, and the bytes fed before it are dropped.
  kivo_crypto_Signature::updateAll(signer.get(), bytesOf("stale").get());
  KV_EXPECT_THROW(signer->verify(Array<int8_t>::make(128).get()), lang_IllegalStateException);
  kivo_crypto_Signature::updateAll(signer.get(), bytesOf(message).get());
  // Had "stale" survived the throw, the hash would cover "stalepayload" and the bytes would differ
  // from OpenSSL's.
  EXPECT_EQ(toHex(kivo_crypto_Signature::signToArray(signer.get()).get()), toHex(opensslSign(k, message, "sha256").get()));

  kivo_crypto_RSASignature__ref checker =
      new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), new kivo_crypto_RSAPublicKey(k.n, k.e), nullptr);
  kivo_crypto_Signature::updateAll(checker.get(), bytesOf("stale").get());
  // The array has room for a full signature at offset 0, so the missing private key is the only
  // cause left for the throw.
  KV_EXPECT_THROW(checker->sign(Array<int8_t>::make(128).get(), 0), lang_IllegalStateException);
  EXPECT_TRUE(verifies(checker.get(), message, opensslSign(k, message, "sha256").get()));

  kivo_crypto_RSASignature__ref none = new kivo_crypto_RSASignature(new kivo_crypto_SHA1(), nullptr, nullptr);
  EXPECT_EQ(none->getLength(), 0);
  // An empty signature matches the length 0 of an object without keys, yet this must throw and not
  // return false.
  KV_EXPECT_THROW(none->verify(Array<int8_t>::make(0).get()), lang_IllegalStateException);
}

// A digest with a name that has no DigestInfo.
class OtherDigest : public kivo_crypto_SHA256 {
 public:
  // Only the name differs from SHA-256, so a refusal must rest on the name and not on the hash
  // length.
  lang_String__ref getName() override { return lang_String::fromUtf8("MD4"); }
};

TEST(RSAEncodingTest, PrefixesByName) {
  struct Case {
    const char* name;
    int32_t length;
    const char* tail;  // the last bytes: the hash length
  };
  const Case cases[] = {{"MD2", 18, "0410"},    {"MD5", 18, "0410"},     {"SHA-1", 15, "0414"},
                        {"SHA-256", 19, "0420"}, {"SHA-384", 19, "0430"}, {"SHA-512", 19, "0440"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayRef<int8_t> p = kivo_crypto_RSASignature::prefixFor(S(c.name).get());
    EXPECT_EQ(p->length, c.length);
    // Takes the last two bytes: for 19 bytes that is digit 2 * 19 - 4 = 34 onwards. In 0420, 04 is
    // the DER octet string tag and 20 is 32, the hash length.
    EXPECT_EQ(toHex(p.get()).substr(2 * static_cast<size_t>(c.length) - 4), c.tail);
  }
  // Compares pointers, so prefixFor must hand out the shared array itself, and callers must not
  // write to it.
  EXPECT_EQ(kivo_crypto_RSASignature::prefixFor(kivo_crypto_SHA256::NAME.get()).get(), kivo_crypto_RSASignature::SHA256_PREFIX.get());
  KV_EXPECT_THROW(kivo_crypto_RSASignature::prefixFor(S("SHA-224").get()), lang_IllegalArgumentException);
  KV_EXPECT_THROW(kivo_crypto_RSASignature::prefixFor(nullptr), lang_IllegalArgumentException);
  // The constructor looks up the prefix even when both keys are null.
  KV_EXPECT_THROW(new kivo_crypto_RSASignature(new OtherDigest(), nullptr, nullptr), lang_IllegalArgumentException);
}

TEST(RSAEncodingTest, EncodeAndFixedLengthBytes) {
  ArrayRef<int8_t> prefix = fromHex("3031");
  ArrayRef<int8_t> hash = fromHex("abcd");
  // tLen = 4: 8 padding bytes need k = 15.
  EXPECT_EQ(toHex(kivo_crypto_RSASignature::encode(prefix.get(), hash.get(), 15).get()), "0001ffffffffffffffff003031abcd");
  KV_EXPECT_THROW(kivo_crypto_RSASignature::encode(prefix.get(), hash.get(), 14), lang_IllegalArgumentException);
  // SHA-256's 51 bytes need a 62-byte modulus.
  ArrayRef<int8_t> h32 = Array<int8_t>::make(32);
  EXPECT_EQ(kivo_crypto_RSASignature::encode(kivo_crypto_RSASignature::SHA256_PREFIX.get(), h32.get(), 62)->length, 62);
  KV_EXPECT_THROW(kivo_crypto_RSASignature::encode(kivo_crypto_RSASignature::SHA256_PREFIX.get(), h32.get(), 61),
                  lang_IllegalArgumentException);

  struct Case {
    int64_t value;
    int32_t k;
    const char* hex;
  };
  // 255 in one byte shows that the sign byte of a two's complement form is dropped, and 1 in four
  // bytes shows padding on the left.
  const Case cases[] = {{0, 3, "000000"}, {255, 1, "ff"}, {255, 2, "00ff"}, {0x8000, 2, "8000"}, {1, 4, "00000001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(toHex(kivo_crypto_RSASignature::toBytes(math_BigInteger::valueOf(c.value).get(), c.k).get()), c.hex);
  }
  // 256 is 0x0100 and needs two bytes, so it must be refused and not cut to 00. A negative number
  // is refused although four bytes would hold it.
  KV_EXPECT_THROW(kivo_crypto_RSASignature::toBytes(math_BigInteger::valueOf(256).get(), 1), lang_IllegalArgumentException);
  KV_EXPECT_THROW(kivo_crypto_RSASignature::toBytes(math_BigInteger::valueOf(-1).get(), 4), lang_IllegalArgumentException);
  // The byte 0b is 11, so the number to raise equals the argument after it; this must end in an
  // exception and not in a result.
  KV_EXPECT_THROW(kivo_crypto_RSASignature::rsa(fromHex("0b").get(), math_BigInteger::valueOf(11).get(),
                                                math_BigInteger::valueOf(3).get()),
                  lang_IllegalStateException);
}

}  // namespace
