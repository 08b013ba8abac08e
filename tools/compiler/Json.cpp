/*
 * Builds JSON values and writes them as indented text. numbers, texts and set fill a value; dump
 * walks it through dumpTo, which calls itself for nested values with a larger indent and appends
 * to one shared string. Objects are vectors of pairs, so a key is found by linear search and the
 * output follows insertion order.
 */
#include "tools/compiler/Json.h"

#include <cstdio>

namespace contentc {

Json Json::numbers(const std::vector<int64_t>& values) {
  Array a;
  for (int64_t v : values) a.emplace_back(v);
  return Json(std::move(a));
}

Json Json::texts(const std::vector<std::string>& values) {
  Array a;
  for (const std::string& v : values) a.emplace_back(v);
  return Json(std::move(a));
}

Json& Json::set(const std::string& key, Json value) {
  // Only null turns into an object; on an array or a plain value the std::get below throws
  // std::bad_variant_access.
  if (isNull()) v_ = Object{};
  Object& o = std::get<Object>(v_);
  for (auto& [k, v] : o) {
    if (k == key) {
      // An existing key keeps its place in the output and takes the new value.
      v = std::move(value);
      return v;
    }
  }
  o.emplace_back(key, std::move(value));
  // Adding another key to this object may invalidate the returned reference.
  return o.back().second;
}

const Json* Json::find(const std::string& key) const {
  if (const Object* o = std::get_if<Object>(&v_)) {
    for (const auto& [k, v] : *o) {
      if (k == key) return &v;
    }
  }
  return nullptr;
}

namespace {

void quote(std::string& out, const std::string& s) {
  out.push_back('"');
  for (char c : s) {
    // Where char is signed, UTF-8 bytes above 0x7f are negative and would pass for control
    // characters without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

void Json::dumpTo(std::string& out, int indent) const {
  std::string pad(static_cast<size_t>(indent + 2), ' ');
  if (isNull()) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&v_)) {
    out += *b ? "true" : "false";
  } else if (const int64_t* n = std::get_if<int64_t>(&v_)) {
    out += std::to_string(*n);
  } else if (const std::string* s = std::get_if<std::string>(&v_)) {
    quote(out, *s);
  } else if (const Array* a = std::get_if<Array>(&v_)) {
    // Arrays of plain values stay on one line.
    bool flat = true;
    // One nested array or object puts each element on its own line.
    for (const Json& e : *a) flat = flat && !std::holds_alternative<Array>(e.v_) && !std::holds_alternative<Object>(e.v_);
    out.push_back('[');
    for (size_t i = 0; i < a->size(); ++i) {
      if (i) out += flat ? ", " : ",";
      if (!flat) out += "\n" + pad;
      (*a)[i].dumpTo(out, indent + 2);
    }
    if (!flat && !a->empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
    out.push_back(']');
  } else {
    const Object& o = std::get<Object>(v_);
    out.push_back('{');
    for (size_t i = 0; i < o.size(); ++i) {
      out += i ? ",\n" : "\n";
      out += pad;
      quote(out, o[i].first);
      out += ": ";
      o[i].second.dumpTo(out, indent + 2);
    }
    if (!o.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
    out.push_back('}');
  }
}

std::string Json::dump() const {
  std::string out;
  dumpTo(out, 0);
  out.push_back('\n');
  return out;
}

}  // namespace contentc
