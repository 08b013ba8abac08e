#pragma once
// A listener that keeps every event it hears, in order.

#include <string>
#include <vector>

#include "framework/core/Base.h"

class EventRecorder : public kivo_Base {
 public:
  struct Heard {
    int32_t type;
    lang_Object__ref data;
    // The data's text form; "<null>" without data.
    std::string text() const { return data ? lang_String::valueOf(data.get())->toUtf8() : "<null>"; }
  };

  void handleEvent(int32_t type, lang_Object*, lang_Object* event) override { heard.push_back({type, event}); }
  std::vector<int32_t> types() const {
    std::vector<int32_t> t;
    for (const Heard& h : heard) t.push_back(h.type);
    return t;
  }

  std::vector<Heard> heard;
};
