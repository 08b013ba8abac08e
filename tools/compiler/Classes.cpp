// The classes of the program's datum factory, one function each. A new class adds its function
// here and one line to Schema::standard().

#include <set>

#include "tools/compiler/Schema.h"

namespace contentc {

namespace {

// Curve: keys: [[time, v1, ...], ...] with whole-frame times and real values; the record holds
// the times, the values key after key, the channel count and the interpolation type.
void addCurve(Schema& schema) {
  ClassSchema c;
  c.name = "Curve";
  c.id = 3;
  c.fields = {{"keyTimes", Encoding::IntArray}, {"keyValues", Encoding::IntArray},
              {"channels", Encoding::UnsignedByte}, {"type", Encoding::UnsignedByte}};
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    static const char* const TYPES[] = {"linear", "blend", "cubic", "step", "cosine"};
    for (const auto& entry : source) {
      std::string key = entry.first.as<std::string>();
      if (!std::set<std::string>{"class", "index", "type", "keys", "channels"}.count(key)) {
        ctx.error("unknown field '" + key + "' for class Curve");
      }
    }
    int64_t type = -1;
    std::string typeName = source["type"] && source["type"].IsScalar() ? source["type"].Scalar() : "";
    for (int64_t t = 0; t < 5; ++t) {
      if (typeName == TYPES[t]) type = t;
    }
    if (type < 0) ctx.error("type: '" + typeName + "' is not one of linear, blend, cubic, step, cosine");
    YAML::Node keys = source["keys"];
    if (!keys || !keys.IsSequence() || keys.size() < 2) {
      ctx.error("keys: a curve needs a list of at least two keys");
      return;
    }
    if (keys.size() > 32767 / 4) {
      ctx.error("keys: too many keys");
      return;
    }
    size_t channels = keys[0].IsSequence() ? keys[0].size() - 1 : 0;
    if (channels < 1 || channels > 4) {
      ctx.error("keys: each key is [time, value...] with 1 to 4 values");
      return;
    }
    if (source["channels"]) {
      std::optional<int64_t> declared = wholeNumber(source["channels"], 1, 4, "channels", ctx);
      if (declared && static_cast<size_t>(*declared) != channels) {
        ctx.error("channels: " + std::to_string(*declared) + " but the keys hold " + std::to_string(channels));
      }
    }
    std::vector<int64_t> times, values;
    for (size_t j = 0; j < keys.size(); ++j) {
      std::string where = "keys[" + std::to_string(j) + "]";
      if (!keys[j].IsSequence() || keys[j].size() != channels + 1) {
        ctx.error(where + ": every key has " + std::to_string(channels) + " values");
        return;
      }
      std::optional<int64_t> t = wholeNumber(keys[j][0], 0, 32767, where + " time", ctx);
      if (t && !times.empty() && *t <= times.back()) {
        ctx.error(where + ": time " + std::to_string(*t) + " does not come after " + std::to_string(times.back()));
      }
      times.push_back(t.value_or(0));
      for (size_t i = 1; i <= channels; ++i) values.push_back(fixedNumber(keys[j][i], where, ctx).value_or(0));
    }
    auto field = [&](const char* name, Encoding e) {
      Value v;
      v.encoding = e;
      record.fields.push_back({name, v});
      return &record.fields.back().value;
    };
    field("keyTimes", Encoding::IntArray)->numbers = times;
    field("keyValues", Encoding::IntArray)->numbers = values;
    field("channels", Encoding::UnsignedByte)->number = static_cast<int64_t>(channels);
    field("type", Encoding::UnsignedByte)->number = type < 0 ? 0 : type;
    record.expected.set("duration", Json(times.back()));
  };
  schema.add(std::move(c));
}

// FontManager: bundles: [{languages: [en, ...], fonts: {font id: font table index}}]. An empty
// language list serves every language, so it goes last. The art tool checks the indices against
// the font table.
void addFontManager(Schema& schema) {
  ClassSchema c;
  c.name = "FontManager";
  c.id = 7;
  c.single = true;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    for (const auto& entry : source) {
      std::string key = entry.first.as<std::string>();
      if (key != "class" && key != "index" && key != "bundles") ctx.error("unknown field '" + key + "' for class FontManager");
    }
    YAML::Node bundles = source["bundles"];
    if (!bundles || !bundles.IsSequence() || bundles.size() == 0) {
      ctx.error("bundles: a list of at least one bundle");
      return;
    }
    auto add = [&](const std::string& name, Encoding e) {
      Value v;
      v.encoding = e;
      record.fields.push_back({name, v});
      return &record.fields.back().value;
    };
    add("bundles", Encoding::Short)->number = static_cast<int64_t>(bundles.size());
    Json::Array expected;
    bool wildcardSeen = false;
    for (size_t i = 0; i < bundles.size(); ++i) {
      const YAML::Node& b = bundles[i];
      std::string where = "bundles[" + std::to_string(i) + "]";
      std::vector<std::string> languages;
      if (YAML::Node l = b["languages"]) {
        if (!l.IsSequence()) ctx.error(where + ": languages is a list");
        for (const YAML::Node& code : l) languages.push_back(code.Scalar());
      }
      if (wildcardSeen) ctx.error(where + ": comes after a bundle for every language and is never chosen");
      wildcardSeen = wildcardSeen || languages.empty();
      YAML::Node fonts = b["fonts"];
      if (!fonts || !fonts.IsMap() || fonts.size() == 0) {
        ctx.error(where + ": fonts maps font ids to font table indices");
        continue;
      }
      add(where + ".languages", Encoding::StringArray)->texts = languages;
      add(where + ".count", Encoding::Short)->number = static_cast<int64_t>(fonts.size());
      std::vector<int64_t> ids, indices;
      for (const auto& kv : fonts) {
        std::optional<int64_t> id = wholeNumber(kv.first, -32768, 32767, where + " font id", ctx);
        std::optional<int64_t> index = wholeNumber(kv.second, 0, 32767, where + " font index", ctx);
        add(where + ".index", Encoding::Short)->number = index.value_or(0);
        add(where + ".id", Encoding::Short)->number = id.value_or(0);
        ids.push_back(id.value_or(0));
        indices.push_back(index.value_or(0));
      }
      Json bundle;
      bundle.set("languages", Json::texts(languages));
      bundle.set("fontIds", Json::numbers(ids));
      bundle.set("fontIndices", Json::numbers(indices));
      expected.push_back(std::move(bundle));
    }
    record.expected.set("bundles", Json(std::move(expected)));
  };
  schema.add(std::move(c));
}

}  // namespace

Schema Schema::standard() {
  Schema s;
  addCurve(s);
  addFontManager(s);
  return s;
}

}  // namespace contentc
