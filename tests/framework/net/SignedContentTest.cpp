#include <gtest/gtest.h>

#include <string>

#include "framework/crypto/HMAC.h"
#include "framework/crypto/OpenSSLKeys.h"
#include "framework/net/SignedContent.h"
#include "support/Expect.h"

namespace {

const std::string PAYLOAD = "{\n\t\"k\":\"v\"\n}";
const std::string SIGNED = "ewoJImsiOiJ2Igp9.69uYxHMJ6ZmOiL0BP9w_vw9hhFOYIdkVfiSeacnAEfw";

kivo_crypto_HMAC__ref hmac() {
  return new kivo_crypto_HMAC(new kivo_crypto_SHA256(), bytesOf("0123456789abcdef0123456789abcdef").get());
}

// The payload as text, or "(null)" when the text is rejected.
std::string opened(const std::string& text, kivo_crypto_Signature* verifier) {
  ArrayRef<int8_t> p = kivo_net_SignedContent::verify(S(text.c_str()).get(), verifier);
  return p ? toRaw(p.get()) : "(null)";
}

TEST(SignedContentTest, KnownAnswersAndRoundTrips) {
  kivo_crypto_HMAC__ref signer = hmac();
  EXPECT_EQ(kivo_net_SignedContent::sign(bytesOf(PAYLOAD).get(), signer.get())->toUtf8(), SIGNED);
  EXPECT_EQ(kivo_net_SignedContent::sign(bytesOf("").get(), signer.get())->toUtf8(),
            ".eWzTB4rxRjZ1PSaztVVUIv9Vo-Jhz4R7SOlTcbm9CqI");
  kivo_crypto_HMAC__ref verifier = hmac();
  EXPECT_EQ(opened(SIGNED, verifier.get()), PAYLOAD);
  EXPECT_EQ(opened(".eWzTB4rxRjZ1PSaztVVUIv9Vo-Jhz4R7SOlTcbm9CqI", verifier.get()), "");
  // Every tail length of Base64, with bytes of every value.
  std::string payload;
  for (int length = 0; length <= 8; ++length) {
    SCOPED_TRACE(length);
    std::string text = kivo_net_SignedContent::sign(bytesOf(payload).get(), signer.get())->toUtf8();
    EXPECT_EQ(text.find('='), std::string::npos);
    EXPECT_EQ(text.find('.'), text.rfind('.'));
    EXPECT_EQ(opened(text, verifier.get()), payload);
    payload.push_back(static_cast<char>(0xFB + length * 37));
  }
}

TEST(SignedContentTest, AnyChangedCharacterIsRejected) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  kivo_crypto_HMAC__ref verifier = hmac();
  for (size_t i = 0; i < SIGNED.size(); ++i) {
    std::string t = SIGNED;
    // Flip the top bit of the digit, which every position carries into the bytes.
    t[i] = t[i] == '.' ? 'A' : digits[digits.find(t[i]) ^ 32];
    EXPECT_EQ(opened(t, verifier.get()), "(null)") << t;
  }
  const std::string payloadField = SIGNED.substr(0, SIGNED.find('.'));
  const std::string cases[] = {
      payloadField,                                   // no separator
      payloadField + ".",                             // no signature
      SIGNED.substr(SIGNED.find('.')),                // no payload
      SIGNED + "A",                                   // a signature one digit longer
      SIGNED.substr(0, SIGNED.size() - 4),            // a truncated signature
      "ewoJImsiOiJ2Igp9.69uYxHMJ6ZmOiL0BP9w_vw9hhFO*IdkVfiSeacnAEfw",  // not Base64
      "",
  };
  for (const std::string& t : cases) EXPECT_EQ(opened(t, verifier.get()), "(null)") << t;
  EXPECT_FALSE(kivo_net_SignedContent::verify(nullptr, verifier.get()));
  // The rejections left nothing behind.
  EXPECT_EQ(opened(SIGNED, verifier.get()), PAYLOAD);
}

TEST(SignedContentTest, StandardAlphabetAndPaddingAreAccepted) {
  kivo_crypto_HMAC__ref verifier = hmac();
  EXPECT_EQ(opened("ewoJImsiOiJ2Igp9.69uYxHMJ6ZmOiL0BP9w/vw9hhFOYIdkVfiSeacnAEfw=", verifier.get()), PAYLOAD);
  EXPECT_EQ(opened(".eWzTB4rxRjZ1PSaztVVUIv9Vo+Jhz4R7SOlTcbm9CqI=", verifier.get()), "");
}

TEST(SignedContentTest, PublicKeyRepliesAfterARejectedOne) {
  const Key& k = key(2048);
  kivo_crypto_RSASignature__ref service = verifier(k);
  const std::string reply = "{\"nonce\":\"3ecdb39bbf2023e1\"}";
  const std::string text = kivo_net_SignedContent::sign(bytesOf(reply).get(), service.get())->toUtf8();
  EXPECT_EQ(text.size() - text.find('.') - 1, 342u);  // 256 bytes unpadded
  kivo_crypto_RSASignature__ref client =
      new kivo_crypto_RSASignature(new kivo_crypto_SHA256(), new kivo_crypto_RSAPublicKey(k.n, k.e), nullptr);
  // A stray character shortens the signature by a byte; the next good reply must still pass.
  EXPECT_EQ(opened(text.substr(0, text.size() - 2), client.get()), "(null)");
  EXPECT_EQ(opened(text, client.get()), reply);
  EXPECT_EQ(opened(text, client.get()), reply);
}

}  // namespace
