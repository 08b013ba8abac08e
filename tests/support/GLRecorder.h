#pragma once
// Records the GL calls made through the one-call natives while it lives, for tests of the
// "no GL call when nothing changed" promises of the state caches.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "native/gl/Graphics.h"

namespace kv_test {

struct GLCall {
  std::string name;
  std::vector<int64_t> args;
  bool operator==(const GLCall&) const = default;
};

class GLRecorder {
 public:
  GLRecorder() {
    current() = this;
    native_gl_set_recorder(&hook);
  }
  ~GLRecorder() {
    native_gl_set_recorder(nullptr);
    current() = nullptr;
  }
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  std::vector<GLCall> calls;

  void clear() { calls.clear(); }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const GLCall& c : calls) n += c.name == name;
    return n;
  }
  // The calls of one name, in order.
  std::vector<GLCall> named(const std::string& name) const {
    std::vector<GLCall> out;
    for (const GLCall& c : calls) {
      if (c.name == name) out.push_back(c);
    }
    return out;
  }

 private:
  static GLRecorder*& current() {
    static GLRecorder* r = nullptr;
    return r;
  }
  static void hook(const char* name, std::initializer_list<int64_t> args) {
    if (GLRecorder* r = current()) r->calls.push_back({name, std::vector<int64_t>(args)});
  }
};

}  // namespace kv_test
