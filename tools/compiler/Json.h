#pragma once
// A small JSON value for the manifest. Objects keep their keys in insertion order, so the same
// content always dumps to the same text.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace contentc {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() = default;  // null
  Json(bool v) : v_(v) {}
  Json(int64_t v) : v_(v) {}
  Json(int32_t v) : v_(int64_t{v}) {}
  Json(std::string v) : v_(std::move(v)) {}
  Json(const char* v) : v_(std::string(v)) {}
  Json(Array v) : v_(std::move(v)) {}
  Json(Object v) : v_(std::move(v)) {}

  static Json numbers(const std::vector<int64_t>& values);
  static Json texts(const std::vector<std::string>& values);

  // Adds a key to an object (a null value becomes an empty object first).
  Json& set(const std::string& key, Json value);
  // The value of a key, or null when there is none.
  const Json* find(const std::string& key) const;

  bool isNull() const noexcept { return std::holds_alternative<std::monostate>(v_); }
  // Indented text, UTF-8 kept as it is, control characters escaped.
  std::string dump() const;

 private:
  void dumpTo(std::string& out, int indent) const;
  std::variant<std::monostate, bool, int64_t, std::string, Array, Object> v_;
};

}  // namespace contentc
