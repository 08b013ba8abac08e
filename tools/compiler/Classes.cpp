// The classes of the program's datum factory, one function each. A new class adds its function
// here and one line to Schema::standard().

#include <algorithm>
#include <climits>
#include <set>

#include "tools/compiler/Schema.h"

namespace contentc {

namespace {

void refuseUnknownKeys(const YAML::Node& source, const std::set<std::string>& known, const std::string& className,
                       BuildContext& ctx) {
  for (const auto& entry : source) {
    std::string key = entry.first.as<std::string>();
    if (key != "class" && key != "index" && !known.count(key)) ctx.error("unknown field '" + key + "' for class " + className);
  }
}

Value* appendField(Record& record, const std::string& name, Encoding e) {
  Value v;
  v.encoding = e;
  record.fields.push_back({name, v});
  return &record.fields.back().value;
}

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
    refuseUnknownKeys(source, {"type", "keys", "channels"}, "Curve", ctx);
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
    appendField(record, "keyTimes", Encoding::IntArray)->numbers = times;
    appendField(record, "keyValues", Encoding::IntArray)->numbers = values;
    appendField(record, "channels", Encoding::UnsignedByte)->number = static_cast<int64_t>(channels);
    appendField(record, "type", Encoding::UnsignedByte)->number = type < 0 ? 0 : type;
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
    refuseUnknownKeys(source, {"bundles"}, "FontManager", ctx);
    YAML::Node bundles = source["bundles"];
    if (!bundles || !bundles.IsSequence() || bundles.size() == 0) {
      ctx.error("bundles: a list of at least one bundle");
      return;
    }
    auto add = [&](const std::string& name, Encoding e) { return appendField(record, name, e); };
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

// The shape record that sprite and text shapes begin with: scale, rotation in degrees and
// position as real numbers, an RGB colour, additive drawing.
std::vector<FieldRule> shapeFields() {
  return {{"scaleX", Encoding::Int, "1.0", Unit::Fixed},    {"scaleY", Encoding::Int, "1.0", Unit::Fixed},
          {"rotation", Encoding::Int, "0", Unit::Fixed},    {"x", Encoding::Int, "0", Unit::Fixed},
          {"y", Encoding::Int, "0", Unit::Fixed},           {"colour", Encoding::Int, "'#FFFFFF'", Unit::Colour},
          {"additive", Encoding::BooleanByte, "false"}};
}

// SpriteShape and TextShape: the shape record, then a sprite or a font of the art's tables (the
// art tool checks the index).
void addShapes(Schema& schema) {
  const std::pair<const char*, int32_t> kinds[] = {{"sprite", 29}, {"font", 31}};
  for (const auto& [table, id] : kinds) {
    ClassSchema c;
    c.name = id == 29 ? "SpriteShape" : "TextShape";
    c.id = id;
    c.fields = shapeFields();
    c.fields.push_back({table, Encoding::Short});
    schema.add(std::move(c));
  }
}

const char* const ANIMATED_SHAPES = "SpriteShape|TextShape";
const char* const PROPERTIES[] = {"scale", "rotation", "position", "alpha"};

// Animation: target shape, curve, repeats (below 1 for ever), speed (curve frames per effect
// frame, in steps of 1/256), property (scale, rotation, position or alpha).
void addAnimation(Schema& schema) {
  ClassSchema c;
  c.name = "Animation";
  c.id = 32;
  c.fields = {{"target", Encoding::Reference, std::nullopt, Unit::Plain, ANIMATED_SHAPES},
              {"curve", Encoding::Reference, std::nullopt, Unit::Plain, "Curve"},
              {"repeats", Encoding::Byte, "1"},
              {"speed", Encoding::Int, "1.0", Unit::Fixed},
              {"property", Encoding::Byte}};
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"target", "curve", "repeats", "speed", "property"}, "Animation", ctx);
    for (const FieldRule& f : self.fields) {
      const YAML::Node given = source[f.name];
      if (!given && !f.defaultValue) {
        ctx.error("missing field '" + f.name + "'");
        appendField(record, f.name, f.encoding);
        continue;
      }
      if (f.name == "property") {
        int64_t property = -1;
        for (int64_t p = 0; p < 4; ++p) {
          if (given.IsScalar() && given.Scalar() == PROPERTIES[p]) property = p;
        }
        if (property < 0) ctx.error("property: '" + (given.IsScalar() ? given.Scalar() : "") + "' is not one of scale, rotation, position, alpha");
        appendField(record, f.name, f.encoding)->number = property < 0 ? 0 : property;
        continue;
      }
      Value v = convertField(f, given ? given : YAML::Load(*f.defaultValue), ctx);
      if (f.name == "speed") {
        // The program keeps 8.8: the speed is rounded to 1/256 and must stay within 0..127.
        int64_t steps = (v.number + 128) >> 8;
        if (v.number < 0 || steps > 32767) ctx.error("speed: outside 0 to 127.99");
        steps = std::clamp<int64_t>(steps, 0, 32767);
        v.number = steps << 8;
        record.expected.set("speed", Json(steps));
      }
      record.fields.push_back({f.name, std::move(v)});
    }
  };
  c.check = [](const Record& record, const LookupFn& lookup, BuildContext& ctx) {
    const int64_t property = fieldOf(record, "property").number;
    const Record& curve = *lookup(fieldOf(record, "curve").text).record;
    const int64_t channels = fieldOf(curve, "channels").number;
    if ((property == 0 || property == 2) && channels < 2) {
      ctx.error("curve: a " + std::string(PROPERTIES[property]) + " needs a curve of two channels, not " +
                std::to_string(channels));
    }
    if (property == 3) {
      // Opacity is not clamped when drawn: the curve may not leave 0..1, so its keys stay within
      // it and it may not overshoot them.
      const int64_t type = fieldOf(curve, "type").number;
      if (type == 1 || type == 2) ctx.error("curve: an alpha curve is linear, step or cosine (blend and cubic overshoot)");
      for (int64_t v : fieldOf(curve, "keyValues").numbers) {
        if (v < 0 || v > 65536) {
          ctx.error("curve: an alpha curve stays within 0 to 1.0");
          break;
        }
      }
    }
  };
  schema.add(std::move(c));
}

// ComplexEffect: loops (below 1 for ever), frames per loop, the shapes in drawing order and the
// animations in the order they apply. The program divides by the frame count.
void addComplexEffect(Schema& schema) {
  ClassSchema c;
  c.name = "ComplexEffect";
  c.id = 27;
  c.fields = {{"loops", Encoding::Short, "1"},
              {"frameCount", Encoding::Int},
              {"shapes", Encoding::ReferenceList, "[]", Unit::Plain, ANIMATED_SHAPES},
              {"animations", Encoding::ReferenceList, "[]", Unit::Plain, "Animation"}};
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    buildFields(self, source, record, ctx);
    const int64_t loops = fieldOf(record, "loops").number;
    const int64_t frames = fieldOf(record, "frameCount").number;
    if (frames < 1) ctx.error("frameCount: an effect needs at least one frame");
    record.expected.set("limit", Json(loops > 0 ? std::min<int64_t>(loops * frames - 1, INT32_MAX) : INT32_MAX));
  };
  c.check = [](const Record& record, const LookupFn& lookup, BuildContext& ctx) {
    // An animation's curve time is speed x frame in 32 bits.
    const int64_t lastFrame = fieldOf(record, "frameCount").number - 1;
    for (const std::string& name : fieldOf(record, "animations").texts) {
      const int64_t speed = fieldOf(*lookup(name).record, "speed").number >> 8;
      if (speed * lastFrame > INT32_MAX) {
        ctx.error("animations: " + name + " runs too fast for " + std::to_string(lastFrame + 1) + " frames");
      }
    }
  };
  schema.add(std::move(c));
}

// SoundEffect: an item of the effects sound list (the art tool checks it) and a volume 0..100.
void addSoundEffect(Schema& schema) {
  ClassSchema c;
  c.name = "SoundEffect";
  c.id = 26;
  c.fields = {{"soundIndex", Encoding::Short}, {"volume", Encoding::Byte, "100"}};
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    buildFields(self, source, record, ctx);
    const int64_t volume = fieldOf(record, "volume").number;
    if (volume < 0 || volume > 100) ctx.error("volume: " + std::to_string(volume) + " outside 0..100");
  };
  schema.add(std::move(c));
}

// Messages: a table of texts shown one at random; the program picks from at least one.
void addMessages(Schema& schema) {
  ClassSchema c;
  c.name = "Messages";
  c.id = 33;
  FieldRule texts{"messages", Encoding::StringArray};
  texts.localized = true;
  c.fields = {texts};
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    buildFields(self, source, record, ctx);
    if (fieldOf(record, "messages").texts.empty()) ctx.error("messages: a message table needs at least one text");
  };
  schema.add(std::move(c));
}

// Story: the map strip's picture items, then regions [x, y, stage] in the 1920 x 480 design
// space; the saved progress is one signed byte, so at most 127 regions.
void addStory(Schema& schema) {
  ClassSchema c;
  c.name = "Story";
  c.id = 20;
  c.fields = {{"mapImages", Encoding::ShortArray, "[]"}};
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"mapImages", "regions"}, "Story", ctx);
    record.fields.push_back({"mapImages", convertField(self.fields[0], source["mapImages"] ? source["mapImages"] : YAML::Load("[]"), ctx)});
    YAML::Node regions = source["regions"];
    if (!regions || !regions.IsSequence() || regions.size() < 1 || regions.size() > 127) {
      ctx.error("regions: a story needs 1 to 127 regions of [x, y, stage]");
      return;
    }
    appendField(record, "regionCount", Encoding::Short)->number = static_cast<int64_t>(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
      std::string where = "regions[" + std::to_string(i) + "]";
      if (!regions[i].IsSequence() || regions[i].size() != 3) {
        ctx.error(where + ": a region is [x, y, stage]");
        return;
      }
      appendField(record, where + ".x", Encoding::Short)->number = wholeNumber(regions[i][0], -32768, 32767, where + " x", ctx).value_or(0);
      appendField(record, where + ".y", Encoding::Short)->number = wholeNumber(regions[i][1], -32768, 32767, where + " y", ctx).value_or(0);
      record.fields.push_back({where + ".stage", convertField({where + ".stage", Encoding::Reference}, regions[i][2], ctx), "Level"});
    }
  };
  schema.add(std::move(c));
}

// About (11) and AgeGate (12): a text page. paragraphs: localised texts; links: [[label, target],
// ...] with a localised label and an http or https target. The record is the paragraphs, a
// short link count, then label and target per link.
void addPages(Schema& schema) {
  for (const auto& [name, id] : {std::pair<const char*, int32_t>{"About", 11}, {"AgeGate", 12}}) {
    ClassSchema c;
    c.name = name;
    c.id = id;
    c.single = true;
    c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
      refuseUnknownKeys(source, {"paragraphs", "links"}, self.name, ctx);
      FieldRule paragraphs{"paragraphs", Encoding::StringArray, "[]"};
      paragraphs.localized = true;
      Value text = convertField(paragraphs, source["paragraphs"] ? source["paragraphs"] : YAML::Load("[]"), ctx);
      record.localized.insert(record.localized.end(), text.texts.begin(), text.texts.end());
      record.fields.push_back({"paragraphs", text});
      YAML::Node links = source["links"] ? source["links"] : YAML::Load("[]");
      if (!links.IsSequence() || links.size() > 32767) {
        ctx.error("links: a list of [label, target]");
        return;
      }
      appendField(record, "linkCount", Encoding::Short)->number = static_cast<int64_t>(links.size());
      for (size_t i = 0; i < links.size(); ++i) {
        const std::string where = "links[" + std::to_string(i) + "]";
        if (!links[i].IsSequence() || links[i].size() != 2 || !links[i][0].IsScalar() || !links[i][1].IsScalar()) {
          ctx.error(where + ": a link is [label, target]");
          return;
        }
        const std::string label = links[i][0].Scalar(), target = links[i][1].Scalar();
        if (target.rfind("https://", 0) != 0 && target.rfind("http://", 0) != 0) {
          ctx.error(where + ": target '" + target + "' is not an http or https address");
        }
        appendField(record, where + ".label", Encoding::String)->text = label;
        record.localized.push_back(label);
        appendField(record, where + ".target", Encoding::String)->text = target;
      }
    };
    schema.add(std::move(c));
  }
}

bool isWebAddress(const std::string& target) {
  return target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0;
}

// FacebookPost (14): texts: up to six texts (title, link, picture, caption, description,
// seventh), null or '' for none; pairs: [[name, value], ...], the seventh text in structured
// form, so a post has a sixth text or pairs, not both. The link and picture are web addresses.
void addFacebookPost(Schema& schema) {
  ClassSchema c;
  c.name = "FacebookPost";
  c.id = 14;
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"texts", "pairs"}, self.name, ctx);
    YAML::Node texts = source["texts"] ? source["texts"] : YAML::Load("[]");
    if (!texts.IsSequence() || texts.size() > 6) {
      ctx.error("texts: a list of at most six texts");
      return;
    }
    for (size_t i = 0; i < 6; ++i) {
      const std::string where = "texts[" + std::to_string(i) + "]";
      std::string text;
      if (i < texts.size() && !texts[i].IsNull()) {
        if (!texts[i].IsScalar()) {
          ctx.error(where + ": a text");
          return;
        }
        text = texts[i].Scalar();
      }
      if ((i == 1 || i == 2) && !text.empty() && !isWebAddress(text)) {
        ctx.error(where + ": '" + text + "' is not an http or https address");
      }
      appendField(record, where, Encoding::String)->text = text;
      // The title, caption and description are read by the player: localised.
      if ((i == 0 || i == 3 || i == 4) && !text.empty()) record.localized.push_back(text);
    }
    YAML::Node pairs = source["pairs"] ? source["pairs"] : YAML::Load("[]");
    if (!pairs.IsSequence() || pairs.size() > 32767) {
      ctx.error("pairs: a list of [name, value]");
      return;
    }
    if (pairs.size() > 0 && texts.size() == 6 && !texts[5].IsNull() && !texts[5].Scalar().empty()) {
      ctx.error("pairs: a post with pairs has no sixth text (both are its seventh post text)");
    }
    appendField(record, "pairCount", Encoding::Short)->number = static_cast<int64_t>(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      const std::string where = "pairs[" + std::to_string(i) + "]";
      if (!pairs[i].IsSequence() || pairs[i].size() != 2 || !pairs[i][0].IsScalar() || !pairs[i][1].IsScalar()) {
        ctx.error(where + ": a pair is [name, value]");
        return;
      }
      appendField(record, where + ".name", Encoding::String)->text = pairs[i][0].Scalar();
      appendField(record, where + ".value", Encoding::String)->text = pairs[i][1].Scalar();
    }
  };
  schema.add(std::move(c));
}

// Gallery (15): extraText (optional); cards: [[link, key, picture item, caption], ...] with a web
// address, a key, a picture list item and a localised caption; at least one card.
void addGallery(Schema& schema) {
  ClassSchema c;
  c.name = "Gallery";
  c.id = 15;
  c.single = true;
  c.build = [](const ClassSchema& self, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"extraText", "cards"}, self.name, ctx);
    const bool extra = source["extraText"] && source["extraText"].IsScalar();
    appendField(record, "hasExtraText", Encoding::BooleanByte)->number = extra ? 1 : 0;
    if (extra) appendField(record, "extraText", Encoding::String)->text = source["extraText"].Scalar();
    YAML::Node cards = source["cards"];
    if (!cards || !cards.IsSequence() || cards.size() < 1 || cards.size() > 32767) {
      ctx.error("cards: a gallery needs a list of at least one [link, key, picture, caption]");
      return;
    }
    appendField(record, "cardCount", Encoding::Short)->number = static_cast<int64_t>(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      const std::string where = "cards[" + std::to_string(i) + "]";
      const YAML::Node card = cards[i];
      if (!card.IsSequence() || card.size() != 4 || !card[0].IsScalar() || !card[1].IsScalar() ||
          !card[3].IsScalar()) {
        ctx.error(where + ": a card is [link, key, picture, caption]");
        return;
      }
      const std::string link = card[0].Scalar();
      if (!isWebAddress(link)) ctx.error(where + ": link '" + link + "' is not an http or https address");
      appendField(record, where + ".link", Encoding::String)->text = link;
      appendField(record, where + ".key", Encoding::String)->text = card[1].Scalar();
      appendField(record, where + ".picture", Encoding::Short)->number =
          wholeNumber(card[2], 0, 32767, where + " picture", ctx).value_or(0);
      appendField(record, where + ".caption", Encoding::String)->text = card[3].Scalar();
      record.localized.push_back(card[3].Scalar());
    }
  };
  schema.add(std::move(c));
}

// Inventory (8): the store's purchase inventory. The program reads nothing from its record (the
// game sells nothing on Linux), so the object has no fields: anything written would shift every
// object after it.
void addInventory(Schema& schema) {
  ClassSchema c;
  c.name = "Inventory";
  c.id = 8;
  c.single = true;
  schema.add(std::move(c));
}

}  // namespace

Schema Schema::standard() {
  Schema s;
  addCurve(s);
  addFontManager(s);
  addShapes(s);
  addAnimation(s);
  addComplexEffect(s);
  addSoundEffect(s);
  addGameClasses(s);
  addMessages(s);
  addStory(s);
  addPages(s);
  addFacebookPost(s);
  addGallery(s);
  addInventory(s);
  return s;
}

Schema Schema::game() {
  Schema s = standard();
  addFixedIndexChecks(s);
  return s;
}

}  // namespace contentc
