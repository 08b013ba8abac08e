/*
 * Checks the signed exchange from its parts up to the whole: the scrambler's byte stream, the
 * loading of key and seed, the nonce in requests, the verification of replies, and a login over
 * TLS. A request map gets a nonce, is scrambled and signed, and travels as one parameter; a reply
 * counts only if its signature verifies and it repeats that nonce. Key and seed are static
 * settings of SecurityUtils, so a test that changes them has to put the defaults back. The later
 * tests run through the service and make the test server send spoiled replies.
 */
#include <set>

#include "ServiceFixture.h"
#include "framework/util/Base64.h"
#include "runtime/IllegalStateException.h"

namespace {

using namespace social_test;

// The cast to unsigned matters: 0xcf is -49 as an int8_t, and shifting that right by 4 would give
// a negative index into the digits.
std::string hex(const Array<int8_t>* a) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int32_t i = 0; i < a->length; ++i) {
    const auto b = static_cast<uint8_t>((*a)[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// An empty string is refused, so a missing nonce or payload cannot pass as well-formed.
bool allOf(const std::string& s, const char* chars) { return !s.empty() && s.find_first_not_of(chars) == std::string::npos; }

// This alphabet has "-" and "_" where plain Base64 has "+" and "/". "=" is absent as well, so
// padding makes the check fail.
const char* BASE64URL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

ArrayRef<int8_t> bytesOf(const std::string& s) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(s.size()));
  for (size_t i = 0; i < s.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(s[i]);
  return a;
}

// Scrambling XORs the data with a stream made from the seed, so scrambling zeros exposes the
// stream itself and doing it twice restores the input.
TEST(ScrambleTest, KnownAnswersAndItsOwnInverse) {
  // Seed 0x12345678: the first word is the seed itself, the second 36969*0x1234 << 16 plus
  // 18000*0x5678, both mod 2^32 (0xcf13d580); bytes go least significant first.
  const std::string stream = "7856341280d513cf";
  // Lengths that are not multiples of the 4-byte word must cut the stream short, not skip or shift
  // bytes; n bytes are 2 * n hex digits.
  for (int n = 0; n <= 7; ++n) {
    ArrayRef<int8_t> zeros = Array<int8_t>::make(n);
    social_SecurityUtils::scramble(0x12345678, zeros.get());
    EXPECT_EQ(hex(zeros.get()), stream.substr(0, 2 * n)) << n;
  }
  ArrayRef<int8_t> text = bytesOf("Hello, w");
  social_SecurityUtils::scramble(0x12345678, text.get());
  // Each byte is text XOR stream: "H" is 0x48, and 0x48 ^ 0x78 = 0x30; "e" is 0x65, and 0x65 ^
  // 0x56 = 0x33.
  EXPECT_EQ(hex(text.get()), "3033587eeff933b8");

  for (int n = 0; n < 40; ++n) {
    ArrayRef<int8_t> a = Array<int8_t>::make(n);
    for (int i = 0; i < n; ++i) (*a)[i] = static_cast<int8_t>(i * 37 + n);
    const std::string before = hex(a.get());
    // This seed has its top bit set and so is negative as an int32_t; the generator has to treat
    // it as unsigned.
    social_SecurityUtils::scramble(static_cast<int32_t>(0x9E3779B9u), a.get());
    // An empty array has nothing to change and would compare equal.
    if (n > 0) {
      EXPECT_NE(hex(a.get()), before);
    }
    social_SecurityUtils::scramble(static_cast<int32_t>(0x9E3779B9u), a.get());
    EXPECT_EQ(hex(a.get()), before);
  }
}

TEST(SignerSetUpTest, BadKeysAndSeedsAreConfigurationErrors) {
  kivo_Platform::deviceID = S(DEVICE_ID);
  const std::string good = social_SecurityUtils::PUBLIC_KEY_DEFAULT->toUtf8();
  // The default key parses and verifies nothing yet; the same modulus without its sign byte is
  // negative and so refused, as are a text without "." and a part that is not Base64.
  kv_settings s;
  social_SecurityUtils::configure(s);
  social_SecurityUtils::buildSigner();
  ArrayRef<int8_t> modulus = kivo_util_Base64::decode(S(good.substr(0, good.find('.')).c_str()).get());
  // The leading zero byte keeps the modulus positive when its top bit is set; the key made below
  // leaves this byte out.
  ASSERT_EQ((*modulus)[0], 0);
  ArrayRef<int8_t> unsignedModulus = Array<int8_t>::make(modulus->length - 1);
  for (int32_t i = 1; i < modulus->length; ++i) (*unsignedModulus)[i - 1] = (*modulus)[i];
  const std::string withoutZero =
      kivo_util_Base64::encodeString(unsignedModulus.get(), 0, unsignedModulus->length)->toUtf8() + ".AQAB";
  for (const std::string& bad : {withoutZero, good.substr(0, good.find('.')), std::string("AK11$$.AQAB"),
                                 std::string(".AQAB"), good.substr(0, good.find('.')) + ".AQ"}) {
    s.set("social.publicKey", bad);
    social_SecurityUtils::configure(s);
    // A bad key passes configure() and is refused only when the signer is built, whereas a bad
    // seed is refused by configure() itself.
    KV_EXPECT_THROW(social_SecurityUtils::buildSigner(), lang_IllegalStateException);
  }
  // Both 16-bit halves of the seed must be non-zero, because each drives its own multiplier and a
  // zero half would stay zero for good. 65536 and 0x12340000 have a zero low half, 0x00005678 a
  // zero high half. 4294967296 is 2^32 and no longer fits in 32 bits.
  for (const char* seed : {"0", "65536", "0x12340000", "0x00005678", "4294967296", "-1", "12ab"}) {
    kv_settings t;
    t.set("social.scrambleSeed", seed);
    KV_EXPECT_THROW(social_SecurityUtils::configure(t), lang_IllegalStateException);
  }
  kv_settings t;
  t.set("social.scrambleSeed", "0x12345678");
  social_SecurityUtils::configure(t);
  EXPECT_EQ(social_SecurityUtils::scrambleSeed, 0x12345678);
  // Key and seed are static and outlive this test, so the defaults are restored for the tests that
  // run after it in the same process.
  social_SecurityUtils::configure(kv_settings());
  social_SecurityUtils::buildSigner();
}

using SignedExchangeTest = ServiceTest;

// The same content must never give the same text twice. Each round needs a new map, because
// createSignedRequest() writes the nonce into the map it is given.
TEST_F(SignedExchangeTest, EqualMapsGiveDifferentNoncesAndSignedTexts) {
  std::set<std::string> texts, nonces;
  for (int i = 0; i < 4; ++i) {
    kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
    m->put(S("k").get(), S("v").get());
    kivo_net_HTTPRequest__ref r = social_SecurityUtils::createSignedRequest(true, S("http://127.0.0.1:1/x").get(), m.get());
    const std::string nonce = str(kivo_net_JSONUtils::getStringOr(m.get(), social_SecurityUtils::NONCE_KEY.get()));
    EXPECT_TRUE(allOf(nonce, "0123456789abcdef") && nonce.size() <= 16) << nonce;
    // The nonce is plain hexadecimal without leading zeros, up to 16 digits for 64 bits; "0" alone
    // is the one value that may start with a zero.
    EXPECT_TRUE(nonce == "0" || nonce[0] != '0') << nonce;
    nonces.insert(nonce);
    texts.insert(r->getBodyText()->toUtf8());
  }
  // A set drops duplicates, so 4 entries mean that no two rounds agreed.
  EXPECT_EQ(nonces.size(), 4u);
  EXPECT_EQ(texts.size(), 4u);
}

TEST_F(SignedExchangeTest, TheStandInChecksEveryRequest) {
  loggedIn();
  service->queryNews();
  ASSERT_EQ(next(), social_SocialService::EVENT_NEWS_LOADED);
  kivo_util_ObjectList__ref log = server->log();
  ASSERT_EQ(log->size(), 1);
  EXPECT_EQ(text(at(log.get(), 0), "hmac"), "true");
  // One parameter, "q", of base64url and one ".": unchanged by form encoding.
  kivo_util_ObjectMap* form = dynamic_cast<kivo_util_ObjectMap*>(at(log.get(), 0)->get(S("form").get()).get());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->size(), 1);
  const std::string query = text(at(log.get(), 0), "query");
  ASSERT_EQ(query.substr(0, 2), "q=");
  const size_t dot = query.find('.');
  ASSERT_NE(dot, std::string::npos);
  // "q=" takes positions 0 and 1, so the payload starts at 2 and is dot - 2 characters long; the
  // signature follows the dot.
  EXPECT_TRUE(allOf(query.substr(2, dot - 2), BASE64URL));
  EXPECT_EQ(query.substr(dot + 1).size(), 43u);  // 32 bytes, unpadded
  EXPECT_TRUE(allOf(query.substr(dot + 1), BASE64URL));
}

// Each mode makes the server answer one login in a particular way. Whatever is wrong with the
// reply, the login must end in the ordinary failure event, leave no session behind and allow
// another attempt.
TEST_F(SignedExchangeTest, ReplyVariantsAcceptedOrRejected) {
  struct Case {
    std::vector<const char*> modes;  // one login each
    std::vector<int32_t> events;
  } cases[] = {
      {{"correct"}, {social_SocialService::EVENT_LOGGED_IN}},
      {{"whitespace"}, {social_SocialService::EVENT_LOGGED_IN}},
      {{"wrong_nonce"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"no_nonce"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"bad_payload"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"bad_signature"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"no_dot"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"list"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"no_token"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      {{"no_name"}, {social_SocialService::EVENT_LOGIN_FAILED}},
      // A verifier left mid-message by the short signature would fail the next, good reply.
      {{"short_signature", "correct"}, {social_SocialService::EVENT_LOGIN_FAILED, social_SocialService::EVENT_LOGGED_IN}},
  };
  for (const Case& c : cases) {
    std::string modes;
    for (const char* m : c.modes) modes += std::string(modes.empty() ? "" : ", ") + "\"" + m + "\"";
    SCOPED_TRACE(modes);
    // The modes are used up one per login, so the list must be as long as the row's list of
    // events.
    server->ok("{\"cmd\": \"login\", \"modes\": [" + modes + "]}");
    for (int32_t expected : c.events) {
      recorder->heard.clear();
      service->login();
      ASSERT_TRUE(settle(1));
      EXPECT_EQ(recorder->types(), std::vector<int32_t>{expected});
      EXPECT_EQ(service->isLoggedIn(), expected == social_SocialService::EVENT_LOGGED_IN);
      EXPECT_FALSE(service->loginPending);
      if (expected == social_SocialService::EVENT_LOGGED_IN) {
        // The identity joins product, version and build with "|"; the app id c1 is not part of it.
        EXPECT_EQ(str(service->sessionIdentity), "v1|b2|c3");
        EXPECT_EQ(str(service->getProfileValue()), "Novice");
      }
    }
    // With a session left over, the next row's login would be answered without a request and its
    // mode would never be used.
    service->sessionToken = nullptr;
  }
}

// The server signs each of these replies correctly, so the nonce alone decides. It must be present
// on both sides as well as equal; otherwise two missing nonces would count as a match.
TEST_F(SignedExchangeTest, VerifyNeedsTheNonceOnBothSides) {
  kivo_util_ObjectMap__ref sent = new kivo_util_ObjectMap();
  sent->put(social_SecurityUtils::NONCE_KEY.get(), S("abc").get());
  struct Case {
    const char* reply;
    kivo_util_ObjectMap* request;
    bool accepted;
  } cases[] = {
      {R"({"nonce": "abc", "x": 1})", sent.get(), true},
      {R"({"nonce": "abd"})", sent.get(), false},
      {R"({"x": 1})", new kivo_util_ObjectMap(), false},  // neither side has one
      {R"({"nonce": "abc"})", new kivo_util_ObjectMap(), false},
  };
  for (const Case& c : cases) {
    // Takes a reference on the raw pointer from the table, so the maps created there are released
    // at the end of their round; the shared map is also held by sent.
    kivo_util_ObjectMap__ref keep(c.request);
    kivo_util_ObjectMap__ref got =
        social_SecurityUtils::verifySignedReply(c.request, S(server->sign(c.reply).c_str()).get());
    EXPECT_EQ(got != nullptr, c.accepted) << c.reply;
  }
  EXPECT_FALSE(social_SecurityUtils::verifySignedReply(sent.get(), nullptr));
}

}  // namespace

namespace {

using namespace social_test;

// Repeats the login over an https base URL. The suite has one server of its own for all its tests
// and puts it in the fixture's server pointer as well.
class TlsExchangeTest : public ServiceTest {
 protected:
  // Its own stand-in, with TLS, which also serves as the fixture's plain one.
  static void SetUpTestSuite() { server = tlsServer = new WebService(true); }
  // Both pointers name the same object, so it is deleted once and both are cleared.
  static void TearDownTestSuite() {
    delete tlsServer;
    server = tlsServer = nullptr;
  }
  // The base class has already created a service for the plain address. That one has to be closed
  // and shut down before another is created, and the recorder registered again, since the new
  // service has no listeners yet.
  void SetUp() override {
    ServiceTest::SetUp();
    service->close();
    social_SocialService::shutdown();
    kv_settings s = tlsServer->settings();
    s.set("social.baseUrl", tlsServer->tlsUrl("/ws/"));
    service = social_SocialService::create(s, S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
    service->addListener(recorder.get());
  }
  // The variable belongs to the whole process, so it is removed here even if the test stopped
  // halfway; otherwise it would leak into later tests.
  void TearDown() override {
    unsetenv("KV_HTTP_CA_BUNDLE");
    ServiceTest::TearDown();
  }
  static WebService* tlsServer;
};

WebService* TlsExchangeTest::tlsServer = nullptr;

TEST_F(TlsExchangeTest, TheSignedExchangeRunsOverVerifiedTls) {
  // Without the run's CA the certificate is not trusted: verification is on.
  unsetenv("KV_HTTP_CA_BUNDLE");
  service->login();
  EXPECT_EQ(next(), social_SocialService::EVENT_LOGIN_FAILED);
  // Set while the service is already running: the next login has to pick it up without the service
  // being created again.
  setenv("KV_HTTP_CA_BUNDLE", tlsServer->caFile().c_str(), 1);
  // Works only because the failed login cleared its pending mark; otherwise this call would send
  // nothing.
  service->login();
  EXPECT_EQ(next(), social_SocialService::EVENT_LOGGED_IN);
  EXPECT_TRUE(service->isLoggedIn());
}

}  // namespace
