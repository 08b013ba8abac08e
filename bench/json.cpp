// The JSON reader and writer against RapidJSON and nlohmann/json, all three reading the same UTF-8
// bytes and writing UTF-8 bytes: documents shaped like the service's replies (leaderboards from
// 1 KB to 10 MB, a news list with escapes and non-ASCII text, a float-heavy document, a deeply
// nested one) and the three standard benchmark documents twitter, citm_catalog and canada, read
// from bench/data/json/ (or the folder named by KV_JSON_DATA). Each benchmark first checks that
// the three readers see the same values, and reports the allocations one reading or writing
// makes ("allocs"), the document size ("bytes") and its nesting depth ("depth").
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"

// Every allocation of the program is counted, whoever makes it.
namespace {
std::atomic<int64_t> allocations{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
// Aligned blocks (the reader's arena chunks) count too.
void* aligned_alloc(size_t alignment, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
void* memalign(size_t alignment, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

// What a reader saw: enough to tell two readings apart, in any order of object members.
struct Summary {
  int64_t integers = 0;
  int64_t integerSum = 0;
  int64_t floats = 0;
  int64_t floatBits = 0;  // sum of the values' float32 bit patterns
  int64_t strings = 0;
  int64_t stringBytes = 0;  // UTF-8
  uint64_t stringHash = 0;  // sum of per-string hashes of the UTF-8
  int64_t containers = 0;
  int64_t others = 0;  // booleans and nulls
  bool operator==(const Summary&) const = default;
};

void addString(Summary& s, std::string_view utf8) {
  ++s.strings;
  s.stringBytes += static_cast<int64_t>(utf8.size());
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
  s.stringHash += h;
}

void addFloat(Summary& s, double v) {
  const float f = static_cast<float>(v);
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  ++s.floats;
  s.floatBits += bits;
}

void summarise(lang_Object* v, Summary& s) {
  if (auto* i = dynamic_cast<lang_Integer*>(v)) {
    ++s.integers;
    s.integerSum += i->value;
  } else if (auto* l = dynamic_cast<lang_Long*>(v)) {
    ++s.integers;
    s.integerSum += l->value;
  } else if (auto* f = dynamic_cast<lang_Float*>(v)) {
    addFloat(s, f->value);
  } else if (auto* str = dynamic_cast<lang_String*>(v)) {
    addString(s, str->toUtf8());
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
  } else if (v.IsDouble()) {
    addFloat(s, v.GetDouble());
  } else if (v.IsString()) {
    addString(s, std::string_view(v.GetString(), v.GetStringLength()));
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
  } else if (v.is_number_float()) {
    addFloat(s, v.get<double>());
  } else if (v.is_string()) {
    addString(s, v.get_ref<const std::string&>());
  } else if (v.is_array()) {
    ++s.containers;
    for (const auto& e : v) summarise(e, s);
  } else if (v.is_object()) {
    ++s.containers;
    for (const auto& [key, value] : v.items()) {
      addString(s, key);
      summarise(value, s);
    }
  } else {
    ++s.others;
  }
}

// A leaderboard page of about `bytes` bytes.
std::string leaderboard(size_t bytes) {
  std::string out = "{\"status\":\"ok\",\"board\":\"weekly\",\"entries\":[";
  for (int i = 0; out.size() + 2 < bytes || i == 0; ++i) {
    if (i) out += ",";
    out += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":\"player" + std::to_string(i * 7919 % 100000) +
           "\",\"score\":" + std::to_string(1000000 - i * 37) + ",\"id\":" + std::to_string(4000000000LL + i) +
           ",\"level\":" + std::to_string(1 + i % 60) + ",\"fb\":" +
           (i % 3 ? std::string("null") : "\"10" + std::to_string(100000 + i) + "\"") +
           ",\"online\":" + (i % 2 ? "true" : "false") + "}";
  }
  return out + "]}";
}

// News items: escaped quotes, line breaks, slashes and \u escapes among accented, CJK and
// emoji text.
std::string news(int items) {
  std::string out = "[";
  for (int i = 0; i < items; ++i) {
    if (i) out += ",";
    out += "{\"id\":" + std::to_string(9000 + i) + ",\"title\":\"Caf\\u00e9 \\\"Drachenfels\\\" er\xC3\xB6" "ffnet: Tag " +
           std::to_string(i) + "\",\"body\":\"Neue Karten \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\\n"
           "Zweite Zeile mit \\\\Pfad\\/zu\\/Datei und \xF0\x9F\x83\x8F Joker.\\tEnde " + std::to_string(i * 31) +
           "\",\"url\":\"https:\\/\\/news.example\\/item\\/" + std::to_string(i) +
           "\",\"date\":\"2026-12-31\",\"tags\":[\"update\",\"karten\",\"\xC3\xA9v\xC3\xA9nement\"],\"sticky\":" +
           (i % 5 ? "false" : "true") + "}";
  }
  return out + "]";
}

// Coordinates and weights: decimals with a point and no exponent.
std::string floats(int rows) {
  std::string out = "{\"frames\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) out += ",";
    out += "{\"x\":" + std::to_string(i * 0.125 - 40.0).substr(0, 8) + ",\"y\":" +
           std::to_string((i % 97) * 1.75 + 0.5) + ",\"w\":0." + std::to_string(100 + i % 900) + ",\"t\":[" +
           std::to_string(i % 13) + ".25," + std::to_string(i % 7) + ".5,-" + std::to_string(i % 3) + ".75]}";
  }
  return out + "]}";
}

// Objects and arrays nested 200 deep, several times over.
std::string nested(int copies) {
  std::string out = "[";
  for (int c = 0; c < copies; ++c) {
    if (c) out += ",";
    for (int d = 0; d < 100; ++d) out += "{\"level\":" + std::to_string(d) + ",\"child\":[";
    out += "\"leaf\"";
    for (int d = 0; d < 100; ++d) out += "]}";
  }
  return out + "]";
}

// A standard benchmark document from the data folder; empty when it cannot be read.
std::string dataFile(const char* name) {
  const char* folder = std::getenv("KV_JSON_DATA");
  std::ifstream in(std::string(folder && *folder ? folder : KV_JSON_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

enum Document { BOARD_1K, BOARD_100K, BOARD_1M, BOARD_10M, NEWS, FLOATS, NESTED, TWITTER, CITM, CANADA, DOCUMENTS };

const std::string& documentText(int which) {
  static std::string docs[DOCUMENTS];
  if (docs[which].empty()) {
    switch (which) {
      case BOARD_1K: docs[which] = leaderboard(1 << 10); break;
      case BOARD_100K: docs[which] = leaderboard(100 << 10); break;
      case BOARD_1M: docs[which] = leaderboard(1 << 20); break;
      case BOARD_10M: docs[which] = leaderboard(10 << 20); break;
      case NEWS: docs[which] = news(400); break;
      case FLOATS: docs[which] = floats(4000); break;
      case TWITTER: docs[which] = dataFile("twitter.json"); break;
      case CITM: docs[which] = dataFile("citm_catalog.json"); break;
      case CANADA: docs[which] = dataFile("canada.json"); break;
      default: docs[which] = nested(40); break;
    }
  }
  return docs[which];
}

// Deepest nesting of objects and arrays (a scalar document: 0).
int depthOf(const rapidjson::Value& v) {
  int deepest = 0;
  if (v.IsArray()) {
    for (const auto& e : v.GetArray()) deepest = std::max(deepest, depthOf(e));
  } else if (v.IsObject()) {
    for (const auto& m : v.GetObject()) deepest = std::max(deepest, depthOf(m.value));
  } else {
    return 0;
  }
  return deepest + 1;
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

lang_Object__ref readOurs(const std::string& text) {
  return kivo_net_JSONParser::parseUtf8(bytesOf(text), static_cast<int32_t>(text.size()), nullptr);
}

// True when all three readers see the same values in the document.
bool readersAgree(const std::string& text) {
  Summary ours, rapid, nlo;
  lang_Object__ref tree = readOurs(text);
  if (!tree) return false;
  summarise(tree.get(), ours);
  // Reading the bytes as the text they decode to gives the same values.
  Summary fromText;
  summarise(kivo_net_JSONParser::parse(lang_String::fromUtf8(text).get(), nullptr).get(), fromText);
  // RapidJSON's exact reading: its default one may be a unit of the last place off.
  rapidjson::Document d;
  d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
  if (d.HasParseError()) return false;
  summarise(d, rapid);
  summarise(nlohmann::json::parse(text.begin(), text.end()), nlo);
  return ours == rapid && ours == nlo && ours == fromText;
}

// The document of the benchmark's argument, once it is known that all three readers agree on it;
// null (the benchmark skipped) otherwise.
const std::string* checkedDocument(benchmark::State& state) {
  const std::string& text = documentText(static_cast<int>(state.range(0)));
  if (text.empty()) {
    state.SkipWithError("the document is missing (KV_JSON_DATA names the folder of the standard ones)");
    return nullptr;
  }
  if (!readersAgree(text)) {
    state.SkipWithError("the readers disagree on this document");
    return nullptr;
  }
  rapidjson::Document d;
  d.Parse(text.c_str(), text.size());
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["depth"] = depthOf(d);
  return &text;
}

template <class Read>
void run(benchmark::State& state, Read read) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  const int64_t before = allocations.load();
  read(*text);
  state.counters["allocs"] = static_cast<double>(allocations.load() - before);
  for (auto _ : state) read(*text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text->size()));
}

// Writing the document's tree back as UTF-8 bytes, one tab per level. Counts the allocations of
// one writing and reports the bytes written ("written").
template <class Write>
void runWrite(benchmark::State& state, Write write) {
  const int64_t before = allocations.load();
  const size_t written = write();
  state.counters["allocs"] = static_cast<double>(allocations.load() - before);
  state.counters["written"] = static_cast<double>(written);
  for (auto _ : state) benchmark::DoNotOptimize(write());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(written));
}

void BM_Ours(benchmark::State& state) {
  run(state, [](const std::string& text) {
    lang_Object__ref tree = readOurs(text);
    benchmark::DoNotOptimize(tree.get());
  });
}

void BM_RapidJSON(benchmark::State& state) {
  run(state, [](const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(d.IsArray());
  });
}

void BM_Nlohmann(benchmark::State& state) {
  run(state, [](const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end());
    benchmark::DoNotOptimize(j.is_array());
  });
}

// Ours and RapidJSON reading the document in turn, each iteration timed on the thread's CPU clock,
// so that a busy machine slows both alike: "vs_rapidjson" is RapidJSON's time over ours (the
// median of the iterations' ratios), "ours_us" and "rapidjson_us" their medians.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_OursVsRapidJSON(benchmark::State& state) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  std::vector<double> ours, rapid, ratios;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    {
      lang_Object__ref tree = readOurs(*text);
      benchmark::DoNotOptimize(tree.get());
    }
    const double t1 = threadSeconds();
    {
      rapidjson::Document d;
      d.Parse(text->c_str(), text->size());
      benchmark::DoNotOptimize(d.IsArray());
    }
    const double t2 = threadSeconds();
    ours.push_back(t1 - t0);
    rapid.push_back(t2 - t1);
    ratios.push_back((t2 - t1) / (t1 - t0));
  }
  state.counters["ours_us"] = median(ours) * 1e6;
  state.counters["rapidjson_us"] = median(rapid) * 1e6;
  state.counters["vs_rapidjson"] = median(ratios);
}

// The same documents read from text already decoded, as the string form of the reader does.
void BM_OursFromText(benchmark::State& state) {
  lang_String__ref s = lang_String::fromUtf8(documentText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    lang_Object__ref tree = kivo_net_JSONParser::parse(s.get(), nullptr);
    benchmark::DoNotOptimize(tree.get());
  }
}

// A request body of the document's shape, as the signed requests write it: UTF-8 bytes.
void BM_OursWrite(benchmark::State& state) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  lang_Object__ref tree = readOurs(*text);
  runWrite(state, [&] {
    ArrayRef<int8_t> out = kivo_net_JSONUtils::toJSONUtf8(tree.get());
    return static_cast<size_t>(out->length);
  });
}

// The same as text, for callers that want a string.
void BM_OursWriteText(benchmark::State& state) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  lang_Object__ref tree = readOurs(*text);
  runWrite(state, [&] {
    lang_String__ref out = kivo_net_JSONUtils::toJSON(tree);
    return static_cast<size_t>(out->count);
  });
}

void BM_RapidJSONWrite(benchmark::State& state) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  rapidjson::Document d;
  d.Parse(text->c_str(), text->size());
  runWrite(state, [&] {
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    writer.SetIndent('\t', 1);
    d.Accept(writer);
    return out.GetSize();
  });
}

void BM_NlohmannWrite(benchmark::State& state) {
  const std::string* text = checkedDocument(state);
  if (!text) return;
  nlohmann::json j = nlohmann::json::parse(text->begin(), text->end());
  runWrite(state, [&] { return j.dump(1, '\t').size(); });
}

#define ALL_DOCUMENTS ArgName("doc")->DenseRange(0, DOCUMENTS - 1)->Unit(benchmark::kMicrosecond)
#define WRITTEN_DOCUMENTS \
  ArgName("doc")->Arg(BOARD_1K)->Arg(BOARD_1M)->Arg(NEWS)->Arg(TWITTER)->Arg(CITM)->Arg(CANADA)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Ours)->ALL_DOCUMENTS;
BENCHMARK(BM_RapidJSON)->ALL_DOCUMENTS;
BENCHMARK(BM_Nlohmann)->ALL_DOCUMENTS;
BENCHMARK(BM_OursVsRapidJSON)->ArgName("doc")->Arg(BOARD_1M)->Arg(TWITTER)->Arg(CITM)->Arg(CANADA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursFromText)->ArgName("doc")->Arg(BOARD_100K)->Arg(NEWS)->Arg(CANADA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursWrite)->WRITTEN_DOCUMENTS;
BENCHMARK(BM_OursWriteText)->WRITTEN_DOCUMENTS;
BENCHMARK(BM_RapidJSONWrite)->WRITTEN_DOCUMENTS;
BENCHMARK(BM_NlohmannWrite)->WRITTEN_DOCUMENTS;

}  // namespace
