#pragma once
// The stand-in web service and Facebook endpoints of tests/servers/webservice.py, run as a child
// process on 127.0.0.1 and driven through its stdin and stdout. settings() points a client at it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/net/JSONUtils.h"
#include "native/Settings.h"
#include "support/Expect.h"

extern char** environ;

class WebService {
 public:
  WebService() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const std::string script = std::string(KV_SOURCE_DIR) + "/tests/servers/webservice.py";
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), nullptr};
    const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
    if (rc != 0) {
      pid_ = -1;
      return;
    }
    const std::string ready = line();
    if (ready.rfind("ready ", 0) == 0) {
      kivo_util_ObjectMap__ref m = kivo_net_JSONUtils::parseMap(S(ready.substr(6).c_str()).get());
      port_ = kivo_net_JSONUtils::getInt(m.get(), S("port").get(), 0);
      seed_ = kivo_net_JSONUtils::getLong(m.get(), S("seed").get(), 0);
      publicKey_ = kivo_net_JSONUtils::getStringOr(m.get(), S("publicKey").get())->toUtf8();
    }
    EXPECT_GT(port_, 0) << "stand-in did not start: " << ready;
  }
  ~WebService() {
    if (to_) std::fclose(to_);  // end of input stops the server
    if (from_) std::fclose(from_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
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
  std::string command(const std::string& json) {
    if (!to_) return {};
    std::fputs((json + "\n").c_str(), to_);
    std::fflush(to_);
    return line();
  }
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
  std::string line() {
    std::string s;
    if (!from_) return s;
    int c;
    while ((c = std::fgetc(from_)) != EOF && c != '\n') s += static_cast<char>(c);
    return s;
  }

  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  int port_ = 0;
  int64_t seed_ = 0;
  std::string publicKey_;
};
