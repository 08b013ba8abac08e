/*
 * Runs a real service against a local web server for each test. SetUp fixes the device fields
 * before it creates the service, then attaches the recorder; TearDown detaches it, shuts the
 * service down and only then lets the base class finish. Tests script the server's answers, call
 * the service and pump the main thread until events reach the recorder's list, which the waiting
 * helpers share.
 */
#pragma once
// A social service pointed at the stand-in web service, with a recorder of its events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Platform.h"
#include "social/service/SecurityUtils.h"
#include "social/service/SocialService.h"
#include "support/EventRecorder.h"
#include "support/Expect.h"
#include "support/FakeClock.h"
#include "support/Pump.h"
#include "support/WebServiceTest.h"

namespace social_test {

inline int64_t& fakeNow = fakeClockMillis;

inline const char* DEVICE_ID = "0123456789abcdef0123456789abcdef";

class ServiceTest : public WebServiceTest {
 protected:
  void SetUp() override {
    WebServiceTest::SetUp();
    kivo_Platform::deviceID = S(DEVICE_ID);
    kivo_Platform::deviceModel = S("Test Tablet");
    kivo_Platform::deviceSystem = nullptr;
    service = social_SocialService::create(settings(), S("c1").get(), S("v1").get(), S("b2").get(), S("c3").get());
    service->addListener(recorder.get());
  }
  void TearDown() override {
    service->removeListener(recorder.get());
    social_SocialService::shutdown();
    service = nullptr;
    WebServiceTest::TearDown();
  }
  virtual kv_settings settings() { return server->settings(); }

  // Pumps until n events have arrived, then a little longer so that an extra one shows.
  bool settle(size_t n) {
    // Here n is the total in the list since it was last cleared, not the number of further events.
    const bool got = pumpUntil([&] { return recorder->heard.size() >= n; }, std::chrono::seconds(10));
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    return got;
  }
  // The next event, after pumping for it.
  int32_t next() {
    // Counting starts at entry, so events already in the list are passed over. If two arrive in
    // one pump, this returns the first and the following call skips the second. A timeout gives
    // -1.
    const size_t seen = recorder->heard.size();
    if (!pumpUntil([&] { return recorder->heard.size() > seen; }, std::chrono::seconds(10))) return -1;
    return recorder->heard[seen].type;
  }
  void loggedIn() {
    service->login();
    ASSERT_EQ(next(), social_SocialService::EVENT_LOGGED_IN);
    recorder->heard.clear();
    server->reset();
  }
  // Scripts the next answer of a web-service path.
  void script(const std::string& path, int status, const std::string& body) {
    // toJSON turns the body into a quoted, escaped JSON string, so a body may itself be JSON; the
    // path goes in unescaped.
    server->ok("{\"path\": \"" + path + "\", \"status\": " + std::to_string(status) +
               ", \"body\": " + kivo_net_JSONUtils::toJSON(S(body.c_str()))->toUtf8() + "}");
  }
  void data(const std::string& json) { server->ok("{\"cmd\": \"data\", " + json + "}"); }

  social_SocialService__ref service;
  Ref<EventRecorder> recorder = new EventRecorder();
};

inline kivo_util_ObjectMap* at(kivo_util_ObjectList* list, int32_t i) {
  return dynamic_cast<kivo_util_ObjectMap*>(list->get(i).get());
}
inline std::string text(kivo_util_ObjectMap* m, const char* key) {
  lang_String__ref s = kivo_net_JSONUtils::getStringOr(m, S(key).get());
  return s ? s->toUtf8() : "<null>";
}
inline std::string str(const lang_String__ref& s) { return s ? s->toUtf8() : "<null>"; }

}  // namespace social_test
