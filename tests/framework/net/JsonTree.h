/*
 * Turns a value tree into one string by depth-first recursion, so that two trees can be compared,
 * or shown in a failure message, as plain text.
 */
#pragma once
// A canonical text of a parsed JSON tree for the JSON tests: one tag per type, map keys sorted.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/util/ObjectList.h"
#include "framework/util/ObjectMap.h"
#include "runtime/Runtime.h"

inline std::string describeJson(lang_Object* v) {
  if (!v) return "null";
  if (auto* s = dynamic_cast<lang_String*>(v)) return "'" + s->toUtf8() + "'";
  if (auto* b = dynamic_cast<lang_Boolean*>(v)) return b->value ? "true" : "false";
  // The prefixes keep the number classes apart: Integer 1 gives i1 while Long 1 gives L1.
  if (auto* i = dynamic_cast<lang_Integer*>(v)) return "i" + std::to_string(i->value);
  if (auto* l = dynamic_cast<lang_Long*>(v)) return "L" + std::to_string(l->value);
  if (auto* f = dynamic_cast<lang_Float*>(v)) {
    char buf[32];
    // Nine significant digits are enough to give two different finite floats different texts.
    std::snprintf(buf, sizeof buf, "f%.9g", static_cast<double>(f->value));
    return buf;
  }
  if (auto* list = dynamic_cast<kivo_util_ObjectList*>(v)) {
    std::string out = "[";
    for (int32_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += ",";
      out += describeJson(list->get(i).get());
    }
    return out + "]";
  }
  if (auto* map = dynamic_cast<kivo_util_ObjectMap*>(v)) {
    std::vector<std::string> entries;
    auto keys = map->keys();
    for (int32_t i = 0; i < keys->length; ++i) {
      lang_Object* k = (*keys)[i].get();
      // Keys go through valueOf, so an Integer key 1 and a string key "1" read alike here.
      entries.push_back(lang_String::valueOf(k)->toUtf8() + "=" + describeJson(map->get(k).get()));
    }
    std::sort(entries.begin(), entries.end());
    std::string out = "{";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "}";
  }
  // A value of another class has no form of its own.
  return "?";
}
