/*
 * Checks HMAC over SHA-1 and SHA-256 against published vectors, then the rules for reusing one
 * object and for verifying a MAC. A message is fed with updateAll and ended by sign or verify,
 * after which the same object with the same key starts a new message. Keys are tried on both sides
 * of the 64-byte block, since longer ones are replaced by their hash.
 */
#include <gtest/gtest.h>

#include <string>

#include "Bytes.h"
#include "framework/crypto/HMAC.h"
#include "framework/crypto/SHA1.h"
#include "framework/crypto/SHA256.h"
#include "support/Expect.h"

namespace {

kivo_crypto_Digest__ref makeDigest(bool sha256) {
  if (sha256) return new kivo_crypto_SHA256();
  return new kivo_crypto_SHA1();
}

// Signing ends the message, so h can be passed again for the next one; bytes fed to h before the
// call would count as part of this message.
std::string mac(kivo_crypto_HMAC* h, std::string_view message) {
  kivo_crypto_Signature::updateAll(h, bytesOf(message).get());
  return toHex(kivo_crypto_Signature::signToArray(h).get());
}

// Both ends are included, so range(0, 0x3f) has 64 bytes and range(0, 0x40) has 65.
std::string range(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(HMACTest, PublishedVectorsAndTheBlockSizeBoundary) {
  struct Case {
    const char* name;
    bool sha256;
    std::string key;
    std::string data;
    const char* mac;  // a prefix of the MAC for the truncation case
  };
  const std::string rfc4231LargeKey(131, '\xaa');
  const Case cases[] = {
      {"4231-1", true, std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"4231-2", true, "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"4231-3", true, std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4231-4", true, range(1, 25), std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"4231-5", true, std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {"4231-6", true, rfc4231LargeKey, "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"4231-7", true, rfc4231LargeKey,
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be hashed "
       "before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {"2202-1", false, std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"2202-2", false, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"2202-3", false, std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"2202-6", false, std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"2202-7", false, std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
      // 64 bytes are used as they are, 65 are hashed first.
      {"block", true, range(0, 0x3f), "abc", "6ab541b4869dca71c4ca11d8bb1b02533b789a557583161429292c7404bc21f6"},
      {"block+1", true, range(0, 0x40), "abc", "dfbffee4671bad00ed5d1e1999d55ed3b0cc774ac357f9ebf649c1612414fcec"},
      {"empty", true, "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kivo_crypto_HMAC__ref h = new kivo_crypto_HMAC(makeDigest(c.sha256), bytesOf(c.key).get());
    EXPECT_EQ(h->getLength(), c.sha256 ? 32 : 20);
    // The computed MAC is cut to the length of the expected text. For 4231-5 that is 32 hex
    // digits, the first 16 of 32 bytes; in the other cases the expected text is the full MAC and
    // nothing is cut.
    EXPECT_EQ(mac(h.get(), c.data).substr(0, std::string(c.mac).size()), c.mac);
  }
  // A key longer than the block is its own hash.
  kivo_crypto_SHA256__ref sha = new kivo_crypto_SHA256();
  // Hashes the 65-byte key by hand. The resulting 32 bytes fit in a block and are used as they
  // are, so the MAC must equal the one listed as block+1.
  kivo_crypto_Digest::updateAll(sha.get(), bytesOf(range(0, 0x40)).get());
  kivo_crypto_HMAC__ref hashedKey = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), kivo_crypto_Digest::digestToArray(sha.get()).get());
  EXPECT_EQ(mac(hashedKey.get(), "abc"), "dfbffee4671bad00ed5d1e1999d55ed3b0cc774ac357f9ebf649c1612414fcec");
}

TEST(HMACTest, EachSignStartsAFreshMessage) {
  ArrayRef<int8_t> key = bytesOf("Jefe");
  kivo_crypto_HMAC__ref reused = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
  std::string first = mac(reused.get(), "what do ya want ");
  // If anything of the first message were left over, this would be the MAC of the joined text and
  // would differ from the one made by a fresh object below.
  std::string second = mac(reused.get(), "for nothing?");
  kivo_crypto_HMAC__ref a = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
  kivo_crypto_HMAC__ref b = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
  EXPECT_EQ(first, mac(a.get(), "what do ya want "));
  EXPECT_EQ(second, mac(b.get(), "for nothing?"));
  // sign writes at the offset and nowhere else.
  ArrayRef<int8_t> out = Array<int8_t>::make(40);
  kivo_crypto_Signature::updateAll(reused.get(), bytesOf("for nothing?").get());
  // The 32 bytes go to indexes 4 to 35 of 40, which leaves four untouched bytes on each side for
  // the check below.
  reused->sign(out.get(), 4);
  EXPECT_EQ(toHex(out.get(), 4, 32), second);
  EXPECT_EQ(toHex(out.get(), 0, 4) + toHex(out.get(), 36, 4), "0000000000000000");
  // 9 + 32 = 41 is one past the end of the array.
  KV_EXPECT_THROW(reused->sign(out.get(), 9), lang_IndexOutOfBoundsException);
}

TEST(HMACTest, VerifyAcceptsOnlyTheExactMacAndRestarts) {
  ArrayRef<int8_t> key = bytesOf("Jefe");
  kivo_crypto_HMAC__ref h = new kivo_crypto_HMAC(new kivo_crypto_SHA256(), key.get());
  const std::string good = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  const std::string message = "what do ya want for nothing?";
  struct Case {
    const char* name;
    std::string macHex;
    bool valid;
  };
  // A MAC has to match in length as well as content: 62 digits are a correct 31-byte prefix and
  // are still refused, as is the right MAC with a byte added. Changing the final digit from 3 to 2
  // flips the lowest bit of the last byte, and changing the first from 5 to d flips the highest
  // bit of the first byte, so a comparison that skipped either end would be noticed.
  const Case cases[] = {
      {"exact", good, true},
      {"truncated", good.substr(0, 62), false},
      {"extended", good + "00", false},
      {"last bit", good.substr(0, 63) + "2", false},
      {"first bit", "d" + good.substr(1), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message is fed again in every round because each verify ends it, whether or not the MAC
    // matched.
    kivo_crypto_Signature::updateAll(h.get(), bytesOf(message).get());
    EXPECT_EQ(h->verify(fromHex(c.macHex).get()), c.valid);
  }
  kivo_crypto_Signature::updateAll(h.get(), bytesOf("stale").get());
  // A null MAC is answered with false, not an exception, and still ends the message. Otherwise
  // "stale" would stay in front of the next one and the good MAC below would be refused.
  EXPECT_FALSE(h->verify(nullptr));
  kivo_crypto_Signature::updateAll(h.get(), bytesOf(message).get());
  EXPECT_TRUE(h->verify(fromHex(good).get()));
  // Unlike a null MAC, a null digest or key is refused with an exception as soon as the object is
  // constructed.
  KV_EXPECT_THROW(new kivo_crypto_HMAC(nullptr, key.get()), lang_IllegalArgumentException);
  KV_EXPECT_THROW(new kivo_crypto_HMAC(new kivo_crypto_SHA256(), nullptr), lang_IllegalArgumentException);
}

}  // namespace
