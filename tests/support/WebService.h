#pragma once
// The stand-in web service and Facebook endpoints of tests/servers/webservice.py, run as a child
// process on 127.0.0.1 and driven through its stdin and stdout. settings() points a client at it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/net/JSONUtils.h"
#include "native/Settings.h"
#include "support/Expect.h"
#include "support/ScriptProcess.h"

class WebService {
 public:
  explicit WebService(bool tls = false)
      : process_("webservice.py", tls ? std::vector<std::string>{"--tls"} : std::vector<std::string>{}) {
    if (!process_.running()) return;
    const std::string ready = line();
    if (ready.rfind("ready ", 0) == 0) {
      kivo_util_ObjectMap__ref m = kivo_net_JSONUtils::parseMap(S(ready.substr(6).c_str()).get());
      port_ = kivo_net_JSONUtils::getInt(m.get(), S("port").get(), 0);
      seed_ = kivo_net_JSONUtils::getLong(m.get(), S("seed").get(), 0);
      publicKey_ = kivo_net_JSONUtils::getStringOr(m.get(), S("publicKey").get())->toUtf8();
      tlsPort_ = kivo_net_JSONUtils::getInt(m.get(), S("tlsPort").get(), 0);
      lang_String__ref ca = kivo_net_JSONUtils::getStringOr(m.get(), S("ca").get());
      if (ca) caFile_ = ca->toUtf8();
    }
    EXPECT_GT(port_, 0) << "stand-in did not start: " << ready;
  }
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // With tls: the same service over TLS, and the CA file its certificate comes from.
  std::string tlsUrl(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tlsPort_) + path; }
  const std::string& caFile() const { return caFile_; }
  int64_t seed() const { return seed_; }
  const std::string& publicKey() const { return publicKey_; }

  // Every client address on the stand-in.
  kv_settings settings() const {
    kv_settings s;
    s.set("social.baseUrl", url("/ws/"));
    s.set("social.publicKey", publicKey_);
    s.set("social.scrambleSeed", std::to_string(seed_));
    s.set("facebook.appId", "4242");
    s.set("facebook.loginUrl", url("/fb/login?"));
    s.set("facebook.tokenUrl", url("/fb/token?state="));
    s.set("facebook.graphUrl", url("/graph/"));
    return s;
  }

  // A control command; the answer line.
  std::string command(const std::string& json) { return process_.command(json); }
  void ok(const std::string& json) { EXPECT_EQ(command(json), "ok") << json; }
  void reset() { ok(R"({"cmd": "reset"})"); }
  // The requests since the last reset: maps with method, path, query, body, form, and for the
  // web service signed, map (the decoded parameters) and hmac.
  kivo_util_ObjectList__ref log() {
    const std::string l = command(R"({"cmd": "log"})");
    if (l.rfind("log ", 0) != 0) return new kivo_util_ObjectList();
    return kivo_net_JSONUtils::parseList(lang_String::fromUtf8(l.substr(4)).get());
  }
  // The body the service would send for this JSON text, correctly signed.
  std::string sign(const std::string& json) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : json) hex += std::string{digits[c >> 4], digits[c & 15]};
    const std::string l = command("{\"cmd\": \"sign\", \"hex\": \"" + hex + "\"}");
    std::string body;
    for (size_t i = 7; i + 1 < l.size(); i += 2) body += static_cast<char>(std::stoi(l.substr(i, 2), nullptr, 16));
    return body;
  }

 private:
  std::string line() { return process_.line(); }

  ScriptProcess process_;
  int port_ = 0;
  int64_t seed_ = 0;
  std::string publicKey_;
  int tlsPort_ = 0;
  std::string caFile_;
};
