/*
 * Runs the image cache against a scripted local web server and a temporary picture directory. Each
 * request is answered by an event that carries the address: inside the call for images already
 * held, named pictures and refused addresses, or later for a download, while the test pumps
 * events. After the event, get() returns the image or null. The recorder keeps the events in
 * order, and the cache instance is released after each test, so no image carries over to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/assets/Assets.h"
#include "framework/net/image/ImageCache.h"
#include "support/Expect.h"
#include "support/Pump.h"
#include "support/SolidPng.h"
#include "support/StandIn.h"
#include "support/TempAssets.h"
#include "tests/framework/gfx/GfxFixture.h"

namespace {

std::vector<uint8_t> png(int w, int h) { return kvtest::solidPng(w, h); }
std::string hex(const std::vector<uint8_t>& bytes) { return kvtest::hexOf(bytes); }

struct Heard {
  int32_t type;
  std::string address;
};

class Recorder : public kivo_Base {
 public:
  // The address arrives as the event object. Anything that is not a string is recorded as
  // "<null>", so a wrong event shows up in a comparison and does not crash the test.
  void handleEvent(int32_t type, lang_Object*, lang_Object* event) override {
    auto* s = dynamic_cast<lang_String*>(event);
    heard.push_back({type, s ? s->toUtf8() : "<null>"});
  }
  std::vector<Heard> heard;
};

class ImageCacheTest : public kv_test::GfxFixture {
 protected:
  void SetUp() override {
    GfxFixture::SetUp();
    setenv("KV_NET_GUARD", "1", 1);
    cache = kivo_net_ImageCache::getInstance();
    cache->addListener(recorder.get());
  }
  void TearDown() override {
    // The fixture lets go of its own reference before the shared instance is released.
    // pictureNames is static as well and would otherwise stay set for later tests.
    cache = nullptr;
    kivo_net_ImageCache::releaseInstance();
    kivo_util_Assets::pictureNames = nullptr;
    GfxFixture::TearDown();
  }

  // Asks for the address; true when the answer came inside the call.
  bool requestAnsweredAtOnce(const std::string& address) {
    const size_t before = recorder->heard.size();
    cache->request(S(address.c_str()).get());
    // Exactly one event has to come during the call; none or two both give false.
    return recorder->heard.size() == before + 1;
  }
  bool pumpFor(size_t events) {
    return pumpUntil([&] { return recorder->heard.size() >= events; });
  }

  Ref<Recorder> recorder = new Recorder();
  kivo_net_ImageCache__ref cache;
};

TEST_F(ImageCacheTest, DownloadsDecodesAndKeepsImagesByAddress) {
  StandIn server;
  server.script(R"({"path": "/a.png", "status": 200, "type": "image/png", "body_hex": ")" + hex(png(2, 3)) + "\"}");
  const std::string url = server.url("/a.png");
  EXPECT_EQ(cache->get(S(url.c_str()).get()), nullptr);
  EXPECT_FALSE(requestAnsweredAtOnce(url));
  ASSERT_TRUE(pumpFor(1));
  EXPECT_EQ(recorder->heard[0].type, kivo_net_ImageCache::EVENT_AVAILABLE);
  EXPECT_EQ(recorder->heard[0].address, url);
  kivo_Image__ref image = cache->get(S(url.c_str()).get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 2);
  EXPECT_EQ(image->getHeight(), 3);
  // Held: answered inside the call, with no second download.
  EXPECT_TRUE(requestAnsweredAtOnce(url));
  EXPECT_EQ(recorder->heard[1].type, kivo_net_ImageCache::EVENT_AVAILABLE);
  EXPECT_EQ(cache->get(S(url.c_str()).get()), image);
  EXPECT_EQ(server.log().size(), 1u);
  EXPECT_EQ(server.log()[0].header("user-agent"), "webOS/1.0");
}

// The delay keeps the first download open while the second request comes in. Requests for the same
// address are not merged: each one downloads and gets its own event.
TEST_F(ImageCacheTest, TwoRequestsInFlightDownloadTwice) {
  StandIn server;
  server.script(R"({"path": "/b.png", "status": 200, "delay": 0.1, "body_hex": ")" + hex(png(1, 1)) + "\"}");
  const std::string url = server.url("/b.png");
  cache->request(S(url.c_str()).get());
  cache->request(S(url.c_str()).get());
  ASSERT_TRUE(pumpFor(2));
  EXPECT_EQ(recorder->heard[0].type, kivo_net_ImageCache::EVENT_AVAILABLE);
  EXPECT_EQ(recorder->heard[1].type, kivo_net_ImageCache::EVENT_AVAILABLE);
  EXPECT_EQ(server.log().size(), 2u);
}

TEST_F(ImageCacheTest, WhatFailsStoresNothing) {
  StandIn server;
  std::vector<uint8_t> huge = png(1, 1);
  // In a PNG the 8-byte signature, the chunk length and the chunk name fill bytes 0 to 15, so the
  // width is in bytes 16 to 19, high byte first: 0x1388 is 5000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = 0x88;  // IHDR width 5000
  // The body is a valid image, so the status alone makes this one fail.
  server.script(R"({"path": "/missing.png", "status": 404, "body_hex": ")" + hex(png(1, 1)) + "\"}");
  server.script(R"({"path": "/text.png", "status": 200, "body": "not an image"})");
  server.script(R"({"path": "/empty.png", "status": 200})");
  server.script(R"({"path": "/wide.png", "status": 200, "body_hex": ")" + hex(huge) + "\"}");
  const std::string urls[] = {server.url("/missing.png"), server.url("/text.png"), server.url("/empty.png"),
                              server.url("/wide.png")};
  for (const std::string& url : urls) cache->request(S(url.c_str()).get());
  ASSERT_TRUE(pumpFor(std::size(urls)));
  for (size_t i = 0; i < std::size(urls); ++i) {
    // All four requests are started before any answer is awaited, and the answers are expected in
    // the order of the requests.
    EXPECT_EQ(recorder->heard[i].type, kivo_net_ImageCache::EVENT_FAILED) << urls[i];
    EXPECT_EQ(recorder->heard[i].address, urls[i]);
    EXPECT_EQ(cache->get(S(urls[i].c_str()).get()), nullptr) << urls[i];
  }
}

TEST_F(ImageCacheTest, PicturesAndRefusedAddressesAnswerAtOnceWithoutTheNetwork) {
  StandIn server;
  server.script(R"({"path": "/c.png", "status": 200, "body_hex": ")" + hex(png(1, 1)) + "\"}");
  kv_test::TempAssets assets;
  assets.put("badge.png", png(4, 2));
  // "badge" finds the file badge.png. The file name is listed too, so its refusal below does not
  // come from a missing entry in the list.
  kivo_util_Assets::pictureNames = Array<lang_String__ref>::of({S("badge.png"), S("badge")});
  struct Case {
    std::string address;
    int32_t type;
  };
  const Case cases[] = {
      {"badge", kivo_net_ImageCache::EVENT_AVAILABLE},
      {"unknown", kivo_net_ImageCache::EVENT_FAILED},
      {"badge.png", kivo_net_ImageCache::EVENT_FAILED},  // a file name is not a picture's name
      {"../badge", kivo_net_ImageCache::EVENT_FAILED},
      {"sub/badge", kivo_net_ImageCache::EVENT_FAILED},
      {"sub\\badge", kivo_net_ImageCache::EVENT_FAILED},
      {"", kivo_net_ImageCache::EVENT_FAILED},
      {"file://" + assets.dir().string() + "/badge.png", kivo_net_ImageCache::EVENT_FAILED},
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/c.png", kivo_net_ImageCache::EVENT_FAILED},
      {"data://x", kivo_net_ImageCache::EVENT_FAILED},
  };
  // Each of these answers inside the call. A refusal still carries the address as it was given,
  // even an empty one, and leaves nothing for get() to find.
  for (const Case& c : cases) {
    EXPECT_TRUE(requestAnsweredAtOnce(c.address)) << c.address;
    EXPECT_EQ(recorder->heard.back().type, c.type) << c.address;
    EXPECT_EQ(recorder->heard.back().address, c.address);
    EXPECT_EQ(cache->get(S(c.address.c_str()).get()) != nullptr, c.type == kivo_net_ImageCache::EVENT_AVAILABLE);
  }
  kivo_Image__ref badge = cache->get(S("badge").get());
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->getWidth(), 4);
  // Without a picture list nothing is found, and nothing throws.
  kivo_util_Assets::pictureNames = nullptr;
  EXPECT_TRUE(requestAnsweredAtOnce("other"));
  EXPECT_EQ(recorder->heard.back().type, kivo_net_ImageCache::EVENT_FAILED);
  // An upper-case scheme is still the web.
  EXPECT_FALSE(requestAnsweredAtOnce("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/c.png"));
  // The ten cases, "other" and this download make twelve events.
  ASSERT_TRUE(pumpFor(std::size(cases) + 2));
  EXPECT_EQ(recorder->heard.back().type, kivo_net_ImageCache::EVENT_AVAILABLE);
  // The ftp address points at this same server, so a fetch for it would have had the chance to
  // show up in the log.
  EXPECT_EQ(server.log().size(), 1u) << "only the web address went to the network";
}

}  // namespace
