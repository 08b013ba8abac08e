/*
 * Compares the SHA-1 and SHA-256 digests with fixed answers and with OpenSSL, feeding messages
 * whole, in random pieces and in very large amounts. The known-answer and random-split tests run
 * their body under both settings of the processor-instruction switch. That switch is shared by the
 * whole process, so code that turns it off has to turn it on again. Many tests keep one digest
 * object for several messages, relying on the rule that finishing a digest resets it.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>

#include "Bytes.h"
#include "framework/crypto/SHA1.h"
#include "framework/crypto/SHA256.h"
#include "framework/crypto/ShaInstructions.h"
#include "support/Expect.h"

namespace {

// Runs body with the processor's SHA instructions and with the portable rounds (where the
// processor has no such instructions, the portable rounds twice).
template <class Body>
void withEachImplementation(Body body) {
  for (bool cpu : {true, false}) {
    kv_sha_instructions_use(cpu);
    // The label is taken from what is in use after the switch, not from cpu, because asking for
    // the instructions has no effect on a processor without them.
    SCOPED_TRACE(kv_sha_instructions_used() ? "SHA instructions" : "portable rounds");
    body();
  }
  // Restores the setting that other tests start from. A failed ASSERT inside the body returns from
  // the body alone, so this line is still reached.
  kv_sha_instructions_use(true);
}

// Bytes already pending in d would be hashed ahead of message, so d must be fresh, reset or just
// finished. Finishing resets it, which lets callers pass the same object again.
std::string digestHex(kivo_crypto_Digest* d, std::string_view message) {
  kivo_crypto_Digest::updateAll(d, bytesOf(message).get());
  return toHex(kivo_crypto_Digest::digestToArray(d).get());
}

TEST(DigestTest, KnownAnswersIncludingBlockBoundaries) {
  struct Case {
    std::string message;
    const char* sha1;
    const char* sha256;
  };
  // The lengths around 64 test the padding, which needs one marker byte and eight length bytes.
  // With 55 bytes, 55 + 1 + 8 = 64 still fits one block; with 56 the sum is 65 and a second block
  // is needed. A message of 64 fills its block, so the padding takes a block of its own.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259", "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
       "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b",
       "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
  };
  kivo_crypto_SHA1__ref sha1 = new kivo_crypto_SHA1();
  kivo_crypto_SHA256__ref sha256 = new kivo_crypto_SHA256();
  withEachImplementation([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message.size());
      EXPECT_EQ(digestHex(sha1.get(), c.message), c.sha1);
      EXPECT_EQ(digestHex(sha256.get(), c.message), c.sha256);
    }
  });
}

TEST(DigestTest, TheProcessorsInstructionsAreUsedWhereItHasThem) {
  // Holds only if the switch is on when the test begins, whatever ran before it.
  EXPECT_EQ(kv_sha_instructions_used(), kv_sha_instructions_available());
  kv_sha_instructions_use(false);
  EXPECT_FALSE(kv_sha_instructions_used());
  kv_sha_instructions_use(true);
  EXPECT_EQ(kv_sha_instructions_used(), kv_sha_instructions_available());
}

TEST(DigestTest, NamesAndSizes) {
  kivo_crypto_SHA1__ref sha1 = new kivo_crypto_SHA1();
  kivo_crypto_SHA256__ref sha256 = new kivo_crypto_SHA256();
  // Compares pointers: getName must hand out the shared constant, not an equal copy.
  EXPECT_EQ(sha1->getName().get(), kivo_crypto_SHA1::NAME.get());
  EXPECT_EQ(sha256->getName().get(), kivo_crypto_SHA256::NAME.get());
  EXPECT_FALSE(sha1->getName()->contentEquals(sha256->getName().get()));
  EXPECT_EQ(sha1->getBlockSize(), 64);
  EXPECT_EQ(sha1->getDigestSize(), 20);
  EXPECT_EQ(sha256->getBlockSize(), 64);
  EXPECT_EQ(sha256->getDigestSize(), 32);
}

// Any split of a message, with empty pieces, at any offsets, gives OpenSSL's digest.
TEST(DigestTest, RandomSplitsAgreeWithOpenSSL) {
  withEachImplementation([] {
    // The fixed seed makes failures repeatable, and creating the generator inside the body gives
    // both implementations the same messages and splits.
    std::mt19937 rng(7);
    kivo_crypto_Digest__ref ours[] = {new kivo_crypto_SHA1(), new kivo_crypto_SHA256()};
    const EVP_MD* reference[] = {EVP_sha1(), EVP_sha256()};
    // Tries every length from 0 to 16, then takes growing steps, such as 16 to 18 and 32 to 35, to
    // reach 300 without testing each one.
    for (int length = 0; length <= 300; length += 1 + length / 16) {
      std::string message;
      for (int i = 0; i < length; ++i) message.push_back(static_cast<char>(rng()));
      // The message sits inside a larger array, so offsets are exercised too.
      ArrayRef<int8_t> framed = bytesOf("xyz" + message + "tail");
      for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE("length " + std::to_string(length) + " digest " + std::to_string(which));
        kivo_crypto_Digest* d = ours[which].get();
        int32_t done = 0;
        while (done < length) {
          // At least about a third of the pieces are empty. The others go up to 149 bytes, enough
          // to cover two whole blocks of 64 in one call as well as to leave partial ones.
          int32_t piece = static_cast<int32_t>(rng() % 3 == 0 ? 0 : rng() % 150);
          // Without this cap the last piece would run on into "tail".
          piece = std::min(piece, length - done);
          // The 3 skips "xyz", so the message begins at index 3 of the framed array.
          d->update(framed.get(), 3 + done, piece);
          done += piece;
        }
        // Five spare bytes in front let the checks below show both that the digest lands at offset
        // 5 and that nothing before it is touched.
        ArrayRef<int8_t> out = Array<int8_t>::make(d->getDigestSize() + 5);
        d->digest(out.get(), 5);
        unsigned char expected[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        ASSERT_TRUE(EVP_Digest(message.data(), message.size(), expected, &n, reference[which], nullptr));
        EXPECT_EQ(toHex(out.get(), 5), toHex(bytesOf(std::string(reinterpret_cast<char*>(expected), n)).get()));
        EXPECT_EQ(toHex(out.get(), 0, 5), "0000000000");
      }
    }
  });
}

// The byte count is 64 bits wide: past 2^28 bytes the length field is still right.
TEST(DigestTest, MessageLongerThan256MiB) {
  const int32_t chunk = 1 << 20;
  std::string piece(static_cast<size_t>(chunk), '\0');
  // The first term alone repeats every 256 bytes; the shifted term changes every 2048 bytes, so
  // the data is not one short pattern over and over.
  for (int32_t i = 0; i < chunk; ++i) piece[static_cast<size_t>(i)] = static_cast<char>(i * 7 + (i >> 11));
  ArrayRef<int8_t> bytes = bytesOf(piece);
  kivo_crypto_SHA256__ref ours = new kivo_crypto_SHA256();
  // The owner frees the context even when a failed ASSERT leaves the test early.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  ASSERT_TRUE(EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr));
  // 257 chunks of 2^20 bytes are 269484032 bytes, or 2155872256 bits, which is more than a signed
  // 32-bit number can hold.
  for (int i = 0; i < 257; ++i) {
    ours->update(bytes.get(), 0, chunk);
    ASSERT_TRUE(EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()));
  }
  unsigned char expected[32];
  unsigned int n = 0;
  ASSERT_TRUE(EVP_DigestFinal_ex(ctx.get(), expected, &n));
  EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(ours.get()).get()),
            toHex(bytesOf(std::string(reinterpret_cast<char*>(expected), n)).get()));
}

TEST(DigestTest, DigestResetsAndResetDiscards) {
  kivo_crypto_Digest__ref digests[] = {new kivo_crypto_SHA1(), new kivo_crypto_SHA256()};
  const char* empty[] = {"da39a3ee5e6b4b0d3255bfef95601890afd80709",
                         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};
  for (int i = 0; i < 2; ++i) {
    kivo_crypto_Digest* d = digests[i].get();
    // The result is ignored; the call is there to finish a message, so that the next digest, with
    // no input, must be that of an empty message.
    digestHex(d, "abc");
    EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(d).get()), empty[i]);
    // 70 bytes are one processed block and 6 pending bytes, so reset has to discard both the
    // running hash and the buffer.
    kivo_crypto_Digest::updateAll(d, bytesOf(std::string(70, 'q')).get());
    d->reset();
    EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(d).get()), empty[i]);
  }
}

TEST(DigestTest, CopyStateFinishesTheCopyWhileTheSourceGoesOn) {
  const std::string first(100, 'a');  // one whole block plus pending bytes
  kivo_crypto_SHA1__ref source = new kivo_crypto_SHA1();
  kivo_crypto_SHA1__ref copy = new kivo_crypto_SHA1();
  // Gives the copy a pending message of its own, which copyState must replace rather than extend.
  kivo_crypto_Digest::updateAll(copy.get(), bytesOf("stale").get());
  kivo_crypto_Digest::updateAll(source.get(), bytesOf(first).get());
  copy->copyState(source.get());
  // The 100 bytes left 36 pending after one block. If the two objects shared that buffer, these
  // two bytes would show up in the copy's digest.
  kivo_crypto_Digest::updateAll(source.get(), bytesOf("bc").get());
  kivo_crypto_SHA1__ref fresh = new kivo_crypto_SHA1();
  EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(copy.get()).get()), digestHex(fresh.get(), first));
  EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(source.get()).get()), digestHex(fresh.get(), first + "bc"));
  KV_EXPECT_THROW(copy->copyState(nullptr), lang_IllegalArgumentException);
}

TEST(DigestTest, RangesOutsideTheArrayThrow) {
  kivo_crypto_Digest__ref d = new kivo_crypto_SHA256();
  ArrayRef<int8_t> ten = Array<int8_t>::make(10);
  struct Range {
    int32_t offset, length;
  };
  // The ranges with INT32_MAX wrap to a negative sum in 32 bits, so a check on offset + length
  // alone would let them through. Offset 10 is refused here because one byte is asked for; with
  // length 0 it is accepted below.
  for (Range r : {Range{-1, 2}, Range{0, 11}, Range{10, 1}, Range{5, -1}, Range{INT32_MAX, 1}, Range{1, INT32_MAX}}) {
    SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.length));
    KV_EXPECT_THROW(d->update(ten.get(), r.offset, r.length), lang_IndexOutOfBoundsException);
  }
  // A null array is refused even when no bytes are asked for, and with a different exception than
  // a bad range.
  KV_EXPECT_THROW(d->update(nullptr, 0, 0), lang_IllegalArgumentException);
  KV_EXPECT_THROW(d->digest(Array<int8_t>::make(31).get(), 0), lang_IndexOutOfBoundsException);
  // The array is large enough for a digest, but 9 + 32 = 41 passes its end at 40.
  KV_EXPECT_THROW(d->digest(Array<int8_t>::make(40).get(), 9), lang_IndexOutOfBoundsException);
  // The rejected calls changed nothing.
  d->update(ten.get(), 10, 0);
  EXPECT_EQ(toHex(kivo_crypto_Digest::digestToArray(d.get()).get()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
