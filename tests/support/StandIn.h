#pragma once
// The stand-in HTTP server of tests/servers/standin.py, run as a child process on 127.0.0.1 and
// driven through its stdin and stdout: scripted answers, the request log and the in-flight gauge.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/ScriptProcess.h"

class StandIn {
 public:
  struct Request {
    std::string method;
    std::string target;  // path and query as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
    bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
  };

  // With tls, also a TLS port for 127.0.0.1 and one whose certificate names another host.
  explicit StandIn(bool tls = false)
      : process_("standin.py", tls ? std::vector<std::string>{"--tls"} : std::vector<std::string>{}) {
    if (!process_.running()) return;
    char ca[4096] = {0};
    const std::string ready = line();
    if (std::sscanf(ready.c_str(), "ready %d %d %d %4095s", &port_, &tlsPort_, &otherNamePort_, ca) == 4) {
      caFile_ = ca;
    }
    EXPECT_GT(port_, 0) << "stand-in did not start: " << ready;
  }

  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  int port() const { return port_; }
  const std::string& caFile() const { return caFile_; }
  std::string url(const std::string& path) const { return base("http", port_) + path; }
  std::string tlsUrl(const std::string& path) const { return base("https", tlsPort_) + path; }
  std::string otherNameUrl(const std::string& path) const { return base("https", otherNamePort_) + path; }

  // One JSON object: {"path": ..., "status": ..., "body": ..., "body_hex": ..., "type": ...,
  // "headers": {...}, "delay": s, "stall": s, "chunks": [n, ...], "close_early": true,
  // "huge": bytes}. Unscripted paths answer 404.
  void script(const std::string& json) { EXPECT_EQ(command(json), "ok"); }

  std::vector<Request> log() {
    std::vector<Request> out;
    int n = 0;
    if (std::sscanf(command("{\"cmd\": \"log\"}").c_str(), "log %d", &n) != 1) return out;
    for (int i = 0; i < n; ++i) {
      std::vector<std::string> f;
      const std::string l = line();
      for (size_t at = 0; at <= l.size();) {
        size_t end = l.find(' ', at);
        if (end == std::string::npos) end = l.size();
        f.push_back(l.substr(at, end - at));
        at = end + 1;
      }
      if (f.size() != 5 || f[0] != "req") continue;
      Request r{f[1], unhex(f[2]), {}, unhex(f[4])};
      const std::string h = unhex(f[3]);
      for (size_t at = 0; at < h.size();) {
        size_t end = h.find('\n', at);
        if (end == std::string::npos) end = h.size();
        const std::string entry = h.substr(at, end - at);
        const size_t colon = entry.find(": ");
        if (colon != std::string::npos) {
          std::string name = entry.substr(0, colon);
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          r.headers[name] = entry.substr(colon + 2);
        }
        at = end + 1;
      }
      out.push_back(r);
    }
    return out;
  }

  // The most requests the server was answering at one time since the start or the last reset.
  int maxInFlight() {
    int most = -1, now = -1;
    std::sscanf(command("{\"cmd\": \"gauge\"}").c_str(), "gauge %d %d", &most, &now);
    return most;
  }
  void reset() { EXPECT_EQ(command("{\"cmd\": \"reset\"}"), "ok"); }

  // A loopback port that nothing listens on (bound, then closed).
  static int refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
  }

 private:
  static std::string base(const char* scheme, int port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
  }
  static std::string unhex(const std::string& hex) {
    std::string out;
    if (hex == "-") return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
  }
  std::string line() { return process_.line(); }
  std::string command(const std::string& json) { return process_.command(json); }

  ScriptProcess process_;
  int port_ = 0;
  int tlsPort_ = 0;
  int otherNamePort_ = 0;
  std::string caFile_;
};
