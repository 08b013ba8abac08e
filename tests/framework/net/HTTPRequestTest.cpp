/*
 * Checks how parameter pairs become form-encoded text, how a request puts that text in the URL for
 * GET or in the body for POST, and how the bytes of bodies and responses decode to text. The
 * helpers build the inputs and turn results into std::string, so that the tables can compare plain
 * values. Requests and responses are built and read in memory; no exchange is started.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/net/HTTPRequest.h"
#include "framework/net/HTTPResponse.h"
#include "framework/net/URLUtils.h"
#include "support/Expect.h"

namespace {

// The leading '>' is a probe: encode must leave it in place, and substr(1) then drops it. Had
// encode replaced the buffer, the first character of the result would be lost and the comparison
// would fail.
std::string encoded(const std::u16string& value) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  b->appendChar('>');  // appends, never replaces
  kivo_net_URLUtils::encode(b.get(), lang_String::fromUtf16(value).get());
  return b->toString()->toUtf8().substr(1);
}

TEST(URLUtilsTest, EncodesFormValues) {
  struct Case {
    std::u16string value;
    const char* expected;
  };
  const Case cases[] = {
      {u"a b&c=d", "a+b%26c%3dd"},
      {u"\n", "%0a"},
      {u"\u00e9", "%c3%a9"},
      {u"\u20ac", "%e2%82%ac"},
      {u"*-_.~", "*-_.%7e"},
      {u"+/?#%", "%2b%2f%3f%23%25"},
      {std::u16string(1, u'\0'), "%00"},
      // standard UTF-8: one four-byte character for a pair, U+FFFD for a lone surrogate
      {u"\U0001F600", "%f0%9f%98%80"},
      {std::u16string(1, u'\xD83D'), "%ef%bf%bd"},
      {std::u16string(u"\xDE00" u"a"), "%ef%bf%bda"},
      // signed texts (base64url and ".") pass unchanged
      {u"eyJh.bGc-iOi_J9", "eyJh.bGc-iOi_J9"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(encoded(c.value), c.expected) << c.expected;
  EXPECT_EQ(encoded(u"x"), "x");
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  // A null value appends nothing, not even a text such as "null".
  kivo_net_URLUtils::encode(b.get(), nullptr);
  EXPECT_EQ(b->length(), 0);
}

// A null entry stays a null string, which differs from an empty one: {"q", nullptr} is written as
// "q", while {"a", ""} is written as "a=".
ArrayRef<lang_String__ref> pairs(std::vector<const char*> texts) {
  ArrayRef<lang_String__ref> a = Array<lang_String__ref>::make(static_cast<int32_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) (*a)[static_cast<int32_t>(i)] = texts[i] ? S(texts[i]) : nullptr;
  return a;
}

// The length is passed along, so zero bytes do not cut the result short. The array must not be
// null.
std::string bytes(const Array<int8_t>* a) {
  return std::string(reinterpret_cast<const char*>(a->data), static_cast<size_t>(a->length));
}

TEST(HTTPRequestTest, PairsBecomeTheQueryOrTheBody) {
  struct Case {
    std::vector<const char*> parameters;
    // Counts pairs, not array elements: six texts make 3 pairs, and a count of 1 uses just the
    // first two texts.
    int32_t count;
    const char* query;  // null: the URL unchanged, and the shared empty body
  };
  const Case cases[] = {
      {{"p", "x y", "q", nullptr, "r", "1&2"}, 3, "p=x+y&q&r=1%262"},
      {{"p", "x y", "q", nullptr, "r", "1&2"}, 1, "p=x+y"},
      {{"q", nullptr, "k", "="}, 2, "q&k=%3d"},
      {{"name", "Ren\xC3\xA9\xE2\x82\xAC"}, 1, "name=Ren%c3%a9%e2%82%ac"},
      {{"a", ""}, 1, "a="},
      {{"p", "x"}, 0, nullptr},
      {{"p", "x"}, -1, nullptr},
      {{}, 2, nullptr},
  };
  for (const Case& c : cases) {
    // An empty list stands for a null array, so the last case pairs a null array with a count of
    // 2.
    ArrayRef<lang_String__ref> p = c.parameters.empty() ? nullptr : pairs(c.parameters);
    kivo_net_HTTPRequest__ref get = kivo_net_HTTPRequest::create(false, S("http://h/x").get(), p.get(), c.count);
    kivo_net_HTTPRequest__ref post = kivo_net_HTTPRequest::create(true, S("http://h/x").get(), p.get(), c.count);
    EXPECT_EQ(get->getMethod(), kivo_net_HTTPRequest::METHOD_GET);
    EXPECT_EQ(post->getMethod(), kivo_net_HTTPRequest::METHOD_POST);
    EXPECT_EQ(get->getBody(), nullptr);
    EXPECT_EQ(post->getUrl()->toUtf8(), "http://h/x");
    EXPECT_EQ(get->getUserAgent(), nullptr);
    if (c.query) {
      EXPECT_EQ(get->getUrl()->toUtf8(), std::string("http://h/x?") + c.query);
      EXPECT_EQ(bytes(post->getBody().get()), c.query);
    } else {
      EXPECT_EQ(get->getUrl()->toUtf8(), "http://h/x");
      EXPECT_EQ(post->getBody(), kivo_net_HTTPRequest::EMPTY_BODY);
      EXPECT_EQ(post->getBody()->length, 0);
    }
  }
  // A count beyond the array is refused, not read past its end.
  ArrayRef<lang_String__ref> p = pairs({"p", "x", "q"});
  // Two pairs need four elements and the array has three, so the value of the second pair would be
  // at index 3, one past the end.
  KV_EXPECT_THROW(kivo_net_HTTPRequest::createGet(S("u").get(), p.get(), 2), lang_IndexOutOfBoundsException);
}

TEST(HTTPRequestTest, TextsOfBodiesAndResponses) {
  kivo_net_HTTPResponse__ref response = new kivo_net_HTTPResponse();
  EXPECT_EQ(response->getStatus(), 0);
  EXPECT_EQ(response->getResponseText(), kivo_net_HTTPResponse::EMPTY_TEXT);
  EXPECT_EQ(response->getResponseText()->count, 0);
  response->setData(Array<int8_t>::of({static_cast<int8_t>(0xC3), static_cast<int8_t>(0xA9)}).get());
  EXPECT_EQ(std::u16string(response->getResponseText()->view()), u"\u00e9");
  // The text was already read for the earlier bytes, so a stale one would show here. 0xFF cannot
  // occur in UTF-8 and becomes one U+FFFD, with its neighbours kept.
  response->setData(Array<int8_t>::of({'a', static_cast<int8_t>(0xFF), 'b'}).get());
  EXPECT_EQ(std::u16string(response->getResponseText()->view()), u"a\uFFFDb");
  response->setStatus(404);
  response->reset();
  EXPECT_EQ(response->getStatus(), 0);
  EXPECT_EQ(response->getData(), nullptr);

  kivo_net_HTTPRequest__ref request = kivo_net_HTTPRequest::createGet(S("u").get(), nullptr, 0);
  // A GET request has a null body, which still gives an empty text rather than a null one.
  EXPECT_EQ(request->getBodyText()->count, 0);
  request->setBody(Array<int8_t>::of({static_cast<int8_t>(0xC3), static_cast<int8_t>(0xA9), '!'}).get());
  EXPECT_EQ(std::u16string(request->getBodyText()->view()), u"\u00e9!");
}

}  // namespace
