// The JSON reader against RapidJSON and nlohmann/json on the same documents: a small reply,
// leaderboards of 10, 100 and 1000 rows and a 1 MiB list. Each benchmark first checks that
// the three readers see the same values.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"

namespace {

// What a reader saw: enough to tell two readings apart.
struct Summary {
  int64_t integers = 0;
  int64_t integerSum = 0;
  int64_t strings = 0;
  int64_t stringUnits = 0;
  int64_t containers = 0;
  int64_t others = 0;  // booleans, nulls, floats
  bool operator==(const Summary&) const = default;
};

void summarise(lang_Object* v, Summary& s) {
  if (auto* i = dynamic_cast<lang_Integer*>(v)) {
    ++s.integers;
    s.integerSum += i->value;
  } else if (auto* l = dynamic_cast<lang_Long*>(v)) {
    ++s.integers;
    s.integerSum += l->value;
  } else if (auto* str = dynamic_cast<lang_String*>(v)) {
    ++s.strings;
    s.stringUnits += str->count;
  } else if (auto* list = dynamic_cast<kivo_util_ObjectList*>(v)) {
    ++s.containers;
    for (int32_t i = 0; i < list->size(); ++i) summarise(list->get(i).get(), s);
  } else if (auto* map = dynamic_cast<kivo_util_ObjectMap*>(v)) {
    ++s.containers;
    auto keys = map->keys();
    for (int32_t i = 0; i < keys->length; ++i) {
      summarise((*keys)[i].get(), s);
      summarise(map->get((*keys)[i].get()).get(), s);
    }
  } else {
    ++s.others;
  }
}

void summarise(const rapidjson::Value& v, Summary& s) {
  if (v.IsInt64()) {
    ++s.integers;
    s.integerSum += v.GetInt64();
  } else if (v.IsString()) {
    ++s.strings;
    s.stringUnits += v.GetStringLength();
  } else if (v.IsArray()) {
    ++s.containers;
    for (const auto& e : v.GetArray()) summarise(e, s);
  } else if (v.IsObject()) {
    ++s.containers;
    for (const auto& m : v.GetObject()) {
      summarise(m.name, s);
      summarise(m.value, s);
    }
  } else {
    ++s.others;
  }
}

void summarise(const nlohmann::json& v, Summary& s) {
  if (v.is_number_integer()) {
    ++s.integers;
    s.integerSum += v.get<int64_t>();
  } else if (v.is_string()) {
    ++s.strings;
    s.stringUnits += static_cast<int64_t>(v.get_ref<const std::string&>().size());
  } else if (v.is_array()) {
    ++s.containers;
    for (const auto& e : v) summarise(e, s);
  } else if (v.is_object()) {
    ++s.containers;
    for (const auto& [key, value] : v.items()) {
      ++s.strings;
      s.stringUnits += static_cast<int64_t>(key.size());
      summarise(value, s);
    }
  } else {
    ++s.others;
  }
}

std::string smallReply() {
  return "{\"status\":\"ok\",\"token\":\"3f2a9c7e5b1d4e8f\",\"player\":{\"id\":1099511627776,\"name\":\"Ada\","
         "\"level\":12,\"friends\":[]},\"flags\":[true,false,null],\"expires\":3600}";
}

std::string leaderboard(int rows) {
  std::string out = "[";
  for (int i = 0; i < rows; ++i) {
    if (i) out += ",";
    out += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":\"player" + std::to_string(i * 7919 % 100000) +
           "\",\"score\":" + std::to_string(1000000 - i * 37) + ",\"id\":" +
           std::to_string(4000000000LL + i) + ",\"fb\":" + (i % 3 ? "null" : "\"10" + std::to_string(i) + "\"") +
           "}";
  }
  return out + "]";
}

std::string mebibyteList() {
  std::string out = "[";
  for (int i = 0; out.size() < (1u << 20); ++i) {
    if (i) out += ",";
    out += (i % 2) ? "\"item" + std::to_string(i) + "\"" : std::to_string(i * 131);
  }
  return out + "]";
}

enum Document { SMALL, ROWS_10, ROWS_100, ROWS_1000, MEBIBYTE };

const std::string& documentText(int which) {
  static const std::string docs[] = {smallReply(), leaderboard(10), leaderboard(100), leaderboard(1000),
                                     mebibyteList()};
  return docs[which];
}

// True when all three readers see the same values in the document.
bool readersAgree(const std::string& text) {
  Summary ours, rapid, nlo;
  lang_String__ref s = lang_String::fromLatin1(text);
  lang_Object__ref tree = kivo_net_JSONParser::parse(s.get(), nullptr);
  if (!tree) return false;
  summarise(tree.get(), ours);
  rapidjson::Document d;
  d.Parse(text.c_str(), text.size());
  if (d.HasParseError()) return false;
  summarise(d, rapid);
  summarise(nlohmann::json::parse(text), nlo);
  return ours == rapid && ours == nlo;
}

void setUp(benchmark::State& state, const std::string& text) {
  if (!readersAgree(text)) state.SkipWithError("the readers disagree on this document");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Ours(benchmark::State& state) {
  const std::string& text = documentText(static_cast<int>(state.range(0)));
  lang_String__ref s = lang_String::fromLatin1(text);
  for (auto _ : state) {
    lang_Object__ref tree = kivo_net_JSONParser::parse(s.get(), nullptr);
    benchmark::DoNotOptimize(tree.get());
  }
  setUp(state, text);
}

void BM_RapidJSON(benchmark::State& state) {
  const std::string& text = documentText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(d.IsArray());
  }
  setUp(state, text);
}

void BM_Nlohmann(benchmark::State& state) {
  const std::string& text = documentText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j.is_array());
  }
  setUp(state, text);
}

// Writing a leaderboard-sized request body.
void BM_OursWrite(benchmark::State& state) {
  lang_String__ref s = lang_String::fromLatin1(documentText(static_cast<int>(state.range(0))));
  lang_Object__ref tree = kivo_net_JSONParser::parse(s.get(), nullptr);
  for (auto _ : state) {
    lang_String__ref out = kivo_net_JSONUtils::toJSON(tree);
    benchmark::DoNotOptimize(out.get());
  }
}

#define DOCUMENTS ArgName("doc")->Arg(SMALL)->Arg(ROWS_10)->Arg(ROWS_100)->Arg(ROWS_1000)->Arg(MEBIBYTE)
BENCHMARK(BM_Ours)->DOCUMENTS;
BENCHMARK(BM_RapidJSON)->DOCUMENTS;
BENCHMARK(BM_Nlohmann)->DOCUMENTS;
BENCHMARK(BM_OursWrite)->ArgName("doc")->Arg(SMALL)->Arg(ROWS_100)->Arg(ROWS_1000);

}  // namespace
