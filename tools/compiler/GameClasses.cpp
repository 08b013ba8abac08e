// The game's records: cards, the catalogue, decks, strategies and levels, and the rules that
// keep a duel from crashing or stalling on bad data (every drawn digit 0..9, layouts inside the
// catalogue, decks large enough for the placements each side may need).

#include <algorithm>
#include <set>

#include "tools/compiler/Schema.h"

namespace contentc {

namespace {

// Ability types run 0..25. addCard and addBestiary share this bound, so a card's type and its
// catalogue texts accept the same numbers.
constexpr int64_t TYPE_COUNT = 26;
// The largest value drawn as one digit. It bounds a card's own health and attack, a deck entry's
// count and, in checkGame, the totals after bonuses.
constexpr int64_t MAX_DIGIT = 9;
// Card types whose rule changes a displayed value.
constexpr int64_t HEALTH_AURA = 2, LATE_BLOOMER = 3, ATTACK_AURA = 8, ENRAGED = 9, PACK = 11;

// Appends a field and returns a reference to its value for the caller to fill in. The reference
// points into record.fields, so the next append may invalidate it; the callers here assign through
// it at once. Fields stay in call order, and the later checks find them by name.
Value& addField(Record& record, const std::string& name, Encoding e, const std::string& targetClass = "") {
  Value v;
  v.encoding = e;
  record.fields.push_back({name, v, targetClass});
  return record.fields.back().value;
}

// Reports each key that is neither in `known` nor one of class and index, so a misspelled optional
// field is an error and does not quietly take its default. Nested mappings go through it too, with
// className carrying their position for the message.
void refuseUnknownKeys(const YAML::Node& source, const std::set<std::string>& known, const std::string& className,
                       BuildContext& ctx) {
  for (const auto& entry : source) {
    std::string key = entry.first.as<std::string>();
    if (key != "class" && key != "index" && !known.count(key)) ctx.error("unknown field '" + key + "' for class " + className);
  }
}

// The field from the source, or its default; a missing field without one is an error.
YAML::Node given(const YAML::Node& source, const char* key, const char* fallback, BuildContext& ctx) {
  // A key written without a value is still defined in yaml-cpp, so it is returned as given and the
  // fallback is not used.
  if (YAML::Node n = source[key]) return n;
  // The fallback is YAML text, so a default goes through the same conversion and range check as a
  // written value: "50" loads as a scalar, "[]" as an empty list.
  if (fallback) return YAML::Load(fallback);
  ctx.error(std::string("missing field '") + key + "'");
  return YAML::Node();
}

int64_t number(const YAML::Node& source, const char* key, const char* fallback, int64_t lo, int64_t hi,
               BuildContext& ctx) {
  YAML::Node n = given(source, key, fallback, ctx);
  // When wholeNumber gives no result the field reads 0, even where lo is higher, as for a card's
  // health (1..9).
  return n ? wholeNumber(n, lo, hi, key, ctx).value_or(0) : 0;
}

std::string text(const YAML::Node& source, const char* key, const char* fallback, Record& record, bool localized,
                 BuildContext& ctx) {
  YAML::Node n = given(source, key, fallback, ctx);
  if (!n) return "";
  Value v = convertField({key, Encoding::String}, n, ctx);
  // Localized texts are collected on the record as well as stored in their field. A Bestiary key
  // passes false and stays out of that list.
  if (localized) record.localized.push_back(v.text);
  return v.text;
}

// A list field (empty when left out); anything else is an error and reads as empty.
YAML::Node listOf(const YAML::Node& source, const char* key, const std::string& shape, BuildContext& ctx) {
  YAML::Node n = given(source, key, "[]", ctx);
  if (!n.IsSequence()) {
    ctx.error(std::string(key) + ": a list of " + shape);
    // The empty list makes the caller's loop run zero times, so the rest of the record is still
    // read after the error.
    return YAML::Load("[]");
  }
  return n;
}

// A plain field through the schema's own conversion, appended to the record.
void plain(const YAML::Node& source, const FieldRule& rule, Record& record, BuildContext& ctx) {
  YAML::Node n = given(source, rule.name.c_str(), rule.defaultValue ? rule.defaultValue->c_str() : nullptr, ctx);
  Value v = n ? convertField(rule, n, ctx) : Value{rule.encoding};
  // The texts are copied to the localized list before v is moved into the field below; after the
  // move v must not be read.
  if (rule.localized) {
    if (rule.encoding == Encoding::String) record.localized.push_back(v.text);
    if (rule.encoding == Encoding::StringArray) record.localized.insert(record.localized.end(), v.texts.begin(), v.texts.end());
  }
  record.fields.push_back({rule.name, std::move(v), rule.targetClass});
}

// Card: arrows are direction numbers 0..5 or names n, ne, se, s, sw, nw; the record holds them
// as a word of six hexadecimal digits, direction 0 highest.
void addCard(Schema& schema) {
  ClassSchema c;
  c.name = "Card";
  c.id = 22;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"name", "type", "health", "attack", "vanishesOnDeath", "arrows", "sprites"}, "Card", ctx);
    addField(record, "name", Encoding::String).text = text(source, "name", nullptr, record, true, ctx);
    addField(record, "type", Encoding::Byte).number = number(source, "type", nullptr, 0, TYPE_COUNT - 1, ctx);
    addField(record, "health", Encoding::Byte).number = number(source, "health", nullptr, 1, MAX_DIGIT, ctx);
    addField(record, "attack", Encoding::Byte).number = number(source, "attack", nullptr, 0, MAX_DIGIT, ctx);
    plain(source, {"vanishesOnDeath", Encoding::BooleanByte, "false"}, record, ctx);
    static const char* const NAMES[] = {"n", "ne", "se", "s", "sw", "nw"};
    // Two forms of one set: word is the stored field, with one hexadecimal digit per direction,
    // and mask has bit dir set, for the duplicate test and the expected value. Arrows n and s (0
    // and 3) give mask 0b001001 = 9 and word 0x100100.
    int64_t word = 0, mask = 0;
    YAML::Node arrows = listOf(source, "arrows", "directions", ctx);
    for (size_t i = 0; i < arrows.size(); ++i) {
      // A nested list or mapping becomes the empty string, which matches no direction and so is
      // reported below with its index.
      std::string d = arrows[i].IsScalar() ? arrows[i].Scalar() : "";
      int64_t dir = -1;
      for (int64_t k = 0; k < 6; ++k) {
        if (d == NAMES[k] || d == std::to_string(k)) dir = k;
      }
      if (dir < 0) {
        ctx.error("arrows[" + std::to_string(i) + "]: '" + d + "' is not a direction (0..5 or n, ne, se, s, sw, nw)");
      } else if (mask & (1 << dir)) {
        ctx.error("arrows: direction " + d + " given twice");
      } else {
        mask |= int64_t{1} << dir;
        // Direction 0 sets bit 20 and direction 5 sets bit 0, in steps of four bits, so each
        // direction owns a digit that is 0 or 1.
        word |= int64_t{1} << (4 * (5 - dir));
      }
    }
    addField(record, "directions", Encoding::Int).number = word;
    YAML::Node sprites = given(source, "sprites", nullptr, ctx);
    if (sprites && (!sprites.IsSequence() || sprites.size() != 2)) {
      ctx.error("sprites: [sprite for side 0, sprite for side 1]");
      sprites = YAML::Node();
    }
    for (int k = 0; k < 2; ++k) {
      addField(record, "sprite" + std::to_string(k), Encoding::Short).number =
          sprites ? wholeNumber(sprites[k], 0, 32767, "sprites", ctx).value_or(0) : 0;
    }
    record.expected.set("arrows", Json(mask));
  };
  schema.add(std::move(c));
}

// Bestiary: cards in catalogue order, and per ability type its name, key and description.
void addBestiary(Schema& schema) {
  ClassSchema c;
  c.name = "Bestiary";
  c.id = 24;
  c.single = true;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"cards", "types"}, "Bestiary", ctx);
    // Layout codes count by the order of this list: codes 2 and 3 mean position 0, codes 4 and 5
    // position 1. Inserting a card shifts the codes of the cards after it, and the levels that use
    // them must follow.
    plain(source, {"cards", Encoding::ReferenceList, std::nullopt, Unit::Plain, "Card"}, record, ctx);
    YAML::Node types = listOf(source, "types", "{type, name, key, description}", ctx);
    addField(record, "types", Encoding::Short).number = static_cast<int64_t>(types.size());
    std::set<int64_t> seen;
    for (size_t i = 0; i < types.size(); ++i) {
      const YAML::Node& t = types[i];
      std::string where = "types[" + std::to_string(i) + "]";
      if (!t.IsMap()) {
        ctx.error(where + ": a mapping of type, name, key and description");
        continue;
      }
      refuseUnknownKeys(t, {"type", "name", "key", "description"}, "Bestiary " + where, ctx);
      int64_t type = number(t, "type", nullptr, 0, TYPE_COUNT - 1, ctx);
      // A type may have one row only. Rows may come in any order and may describe a type that no
      // card uses; a used type without a row is caught in checkGame.
      if (!seen.insert(type).second) ctx.error(where + ": type " + std::to_string(type) + " is listed twice");
      // checkGame finds this field by its ".type" ending, so the name must keep it.
      addField(record, where + ".type", Encoding::Byte).number = type;
      addField(record, where + ".name", Encoding::String).text = text(t, "name", nullptr, record, true, ctx);
      // The key may be left out and is not localized, unlike the name and the description.
      addField(record, where + ".key", Encoding::String).text = text(t, "key", "''", record, false, ctx);
      addField(record, where + ".description", Encoding::String).text = text(t, "description", nullptr, record, true, ctx);
    }
  };
  schema.add(std::move(c));
}

// Deck: entries: [[card, count], ...] in hand order.
void addDeck(Schema& schema) {
  ClassSchema c;
  c.name = "Deck";
  c.id = 23;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"entries"}, "Deck", ctx);
    YAML::Node entries = listOf(source, "entries", "[card, count]", ctx);
    // This counts rows, not cards: [[a, 3], [b, 2]] gives entries 2 and total 5. The Duel check
    // limits its draws by entries, while checkGame compares the number of cards with the
    // placements.
    addField(record, "entries", Encoding::Short).number = static_cast<int64_t>(entries.size());
    int64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string where = "entries[" + std::to_string(i) + "]";
      const YAML::Node& e = entries[i];
      if (!e.IsSequence() || e.size() != 2 || !e[0].IsScalar()) {
        ctx.error(where + ": [card, count]");
        continue;
      }
      // A count is drawn as one digit in the hand.
      int64_t count = wholeNumber(e[1], 0, MAX_DIGIT, where + " count", ctx).value_or(0);
      // countDeck strips ".count" from this name and looks for ".card" with the same prefix, so
      // the two names must stay a pair.
      addField(record, where + ".count", Encoding::Short).number = count;
      addField(record, where + ".card", Encoding::Reference, "Card").text = e[0].Scalar();
      total += count;
    }
    record.expected.set("total", Json(total));
  };
  schema.add(std::move(c));
}

// AIStrategy: openingPercent and three sets of weights, each {base, health, attack, arrow,
// openArrow, special} (missing weights are 0).
void addStrategy(Schema& schema) {
  ClassSchema c;
  c.name = "AIStrategy";
  c.id = 25;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"openingPercent", "opening", "ahead", "behind"}, "AIStrategy", ctx);
    addField(record, "openingPercent", Encoding::Byte).number = number(source, "openingPercent", "0", -128, 127, ctx);
    // The order of this table fixes the order of the fields, whatever order the source uses. Three
    // tactics of six weights make 18 shorts after openingPercent, named "opening.base",
    // "opening.health" and so on.
    static const char* const WEIGHTS[] = {"base", "health", "attack", "arrow", "openArrow", "special"};
    for (const char* tactics : {"opening", "ahead", "behind"}) {
      YAML::Node t = given(source, tactics, "{}", ctx);
      if (t && !t.IsMap()) {
        ctx.error(std::string(tactics) + ": a mapping of weights");
        t = YAML::Load("{}");
      }
      // The two pointers form an iterator range, so the set holds the six names. The 6 must follow
      // the length of WEIGHTS, or a newly added weight would be refused as unknown.
      if (t) refuseUnknownKeys(t, {WEIGHTS, WEIGHTS + 6}, std::string("AIStrategy ") + tactics, ctx);
      for (const char* w : WEIGHTS) {
        addField(record, std::string(tactics) + "." + w, Encoding::Short).number =
            t ? number(t, w, "0", -32768, 32767, ctx) : 0;
      }
    }
  };
  schema.add(std::move(c));
}

// Level: the field is `layout`, a list of `height` rows of `width` codes each: -1 a hole, 0 an
// empty cell, 2 * (catalogue position + 1) + side a unit placed before the stage. Screen offsets
// are even pixels (stored halved).
void addLevel(Schema& schema) {
  ClassSchema c;
  c.name = "Level";
  c.id = 21;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source,
                      {"title", "briefing", "mode", "boardOffsetX", "boardOffsetY", "width", "height", "background",
                       "playerStrategy", "opponentStrategy", "playerDeck", "opponentDeck", "firstSide", "winPercent",
                       "keyCards", "extraCards", "victoryText", "defeatText", "introText", "layout"},
                      "Level", ctx);
    plain(source, {"title", Encoding::String, "''", Unit::Plain, "", true}, record, ctx);
    plain(source, {"briefing", Encoding::StringArray, "[]", Unit::Plain, "", true}, record, ctx);
    addField(record, "mode", Encoding::Byte).number = number(source, "mode", "0", 0, 3, ctx);
    for (const char* offset : {"boardOffsetX", "boardOffsetY"}) {
      // The range is twice that of a signed 16-bit value because half is stored: -65536 becomes
      // -32768 and 65534 becomes 32767.
      int64_t px = number(source, offset, "0", -65536, 65534, ctx);
      if (px % 2 != 0) ctx.error(std::string(offset) + ": " + std::to_string(px) + " is odd; offsets are even pixels");
      // Division and remainder both truncate toward zero, so the field and the expected value
      // agree even for an odd offset that was just reported: -3 stores -1 and expects -2.
      addField(record, offset, Encoding::Short).number = px / 2;
      record.expected.set(offset, Json(px - px % 2));
    }
    // At both upper bounds a layout has 181 * 181 = 32761 cells, still within a signed 16-bit
    // number.
    int64_t width = number(source, "width", nullptr, 1, 181, ctx);
    int64_t height = number(source, "height", nullptr, 1, 181, ctx);
    addField(record, "width", Encoding::Short).number = width;
    addField(record, "height", Encoding::Short).number = height;
    plain(source, {"background", Encoding::Short, "0"}, record, ctx);
    plain(source, {"playerStrategy", Encoding::Reference, std::nullopt, Unit::Plain, "AIStrategy"}, record, ctx);
    plain(source, {"opponentStrategy", Encoding::Reference, std::nullopt, Unit::Plain, "AIStrategy"}, record, ctx);
    plain(source, {"playerDeck", Encoding::Reference, std::nullopt, Unit::Plain, "Deck"}, record, ctx);
    plain(source, {"opponentDeck", Encoding::Reference, std::nullopt, Unit::Plain, "Deck"}, record, ctx);
    addField(record, "firstSide", Encoding::Byte).number = number(source, "firstSide", "0", 0, 1, ctx);
    addField(record, "winPercent", Encoding::Byte).number = number(source, "winPercent", "50", 0, 100, ctx);
    plain(source, {"keyCards", Encoding::ReferenceList, "[]", Unit::Plain, "Card"}, record, ctx);
    plain(source, {"extraCards", Encoding::ShortArray, "[]"}, record, ctx);
    for (const char* lines : {"victoryText", "defeatText", "introText"}) {
      plain(source, {lines, Encoding::StringArray, "[]", Unit::Plain, "", true}, record, ctx);
    }
    // Rows are joined one after another. Since the row count is held against height and each row
    // against width, a layout that passes has width * height codes, and cell i is row i / width,
    // column i % width.
    std::vector<int64_t> codes;
    YAML::Node rows = given(source, "layout", nullptr, ctx);
    if (rows && (!rows.IsSequence() || static_cast<int64_t>(rows.size()) != height)) {
      ctx.error("layout: " + std::to_string(height) + " rows of " + std::to_string(width) + " codes");
      rows = YAML::Node();
    }
    bool playable = false;
    for (size_t r = 0; rows && r < rows.size(); ++r) {
      std::string where = "layout[" + std::to_string(r) + "]";
      if (!rows[r].IsSequence() || static_cast<int64_t>(rows[r].size()) != width) {
        ctx.error(where + ": a row of " + std::to_string(width) + " codes");
        continue;
      }
      for (size_t k = 0; k < rows[r].size(); ++k) {
        // 127 is the top of a signed byte, so the highest unit code names catalogue position 127 /
        // 2 - 1 = 62. Whether the catalogue is that long is left to checkGame, which sees the
        // whole table. A value that gives no number counts as 0, an empty cell.
        int64_t code = wholeNumber(rows[r][k], -1, 127, where, ctx).value_or(0);
        if (code == 1) ctx.error(where + ": code 1 is no cell (-1 hole, 0 empty, 2 and up a unit)");
        // Empty cells and cells with a unit both make the field playable; a hole does not.
        playable = playable || code >= 0;
        codes.push_back(code);
      }
    }
    if (rows && !playable) ctx.error("layout: every cell is a hole; a field needs at least one cell");
    addField(record, "layout", Encoding::ByteArray).numbers = codes;
  };
  schema.add(std::move(c));
}

// Tutorial: `stages`, the levels played in order; at least one (the first is started at once).
void addTutorial(Schema& schema) {
  ClassSchema c;
  c.name = "Tutorial";
  c.id = 18;
  c.single = true;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"stages"}, "Tutorial", ctx);
    plain(source, {"stages", Encoding::ReferenceList, std::nullopt, Unit::Plain, "Level"}, record, ctx);
    // An empty list that is written out counts as given, so the missing-field error does not cover
    // it. The test has to follow plain, because it reads the converted field.
    if (fieldOf(record, "stages").texts.empty()) ctx.error("stages: a tutorial needs at least one level");
  };
  schema.add(std::move(c));
}

// Duel: `mapImages` (picture items of the strip), `regions`: [x, y, stage, recipe] with x, y in
// the 402 x 480 design space and the recipe a list of [count, source deck]: that many entries of
// the deck drawn at random. Every region is open, so at most 1000.
constexpr int64_t MAX_SOURCE_ENTRIES = 16, MAX_DUEL_REGIONS = 1000;

// Registers the duel map. build lays out each region as x, y, stage and number of sources, then a
// count and a deck for each source. check later follows the deck names, which build only records
// as text, and compares each draw with the deck behind it.
void addDuel(Schema& schema) {
  ClassSchema c;
  c.name = "Duel";
  c.id = 19;
  c.single = true;
  c.build = [](const ClassSchema&, const YAML::Node& source, Record& record, BuildContext& ctx) {
    refuseUnknownKeys(source, {"mapImages", "regions"}, "Duel", ctx);
    plain(source, {"mapImages", Encoding::ShortArray, "[]"}, record, ctx);
    // The map draws its strip and scrolls over it.
    if (fieldOf(record, "mapImages").numbers.empty()) ctx.error("mapImages: a map needs at least one strip picture");
    YAML::Node regions = listOf(source, "regions", "[x, y, stage, recipe]", ctx);
    if (regions.size() < 1 || static_cast<int64_t>(regions.size()) > MAX_DUEL_REGIONS) {
      ctx.error("regions: a duel map needs 1 to " + std::to_string(MAX_DUEL_REGIONS) + " regions");
    }
    addField(record, "regionCount", Encoding::Short).number = static_cast<int64_t>(regions.size());
    std::vector<int64_t> mapX, mapY;
    for (size_t i = 0; i < regions.size(); ++i) {
      std::string where = "regions[" + std::to_string(i) + "]";
      const YAML::Node& r = regions[i];
      // The shape is tested before anything is appended, so a refused region adds nothing to the
      // record or to mapX and mapY.
      if (!r.IsSequence() || r.size() != 4 || !r[2].IsScalar() || !r[3].IsSequence()) {
        ctx.error(where + ": a region is [x, y, stage, [[count, deck], ...]]");
        continue;
      }
      int64_t x = wholeNumber(r[0], -15000, 15000, where + " x", ctx).value_or(0);
      int64_t y = wholeNumber(r[1], -15000, 15000, where + " y", ctx).value_or(0);
      addField(record, where + ".x", Encoding::Short).number = x;
      addField(record, where + ".y", Encoding::Short).number = y;
      // The fields keep design coordinates while the expected values hold map coordinates: a
      // region at (201, 240) is stored as it is and expected at (429, 512).
      mapX.push_back(duelMapPoint(x, y).x);
      mapY.push_back(duelMapPoint(x, y).y);
      addField(record, where + ".stage", Encoding::Reference, "Level").text = r[2].Scalar();
      const YAML::Node& recipe = r[3];
      addField(record, where + ".sources", Encoding::Short).number = static_cast<int64_t>(recipe.size());
      for (size_t k = 0; k < recipe.size(); ++k) {
        std::string at = where + ".recipe[" + std::to_string(k) + "]";
        if (!recipe[k].IsSequence() || recipe[k].size() != 2 || !recipe[k][1].IsScalar()) {
          ctx.error(at + ": [count, deck]");
          continue;
        }
        // Zero draws are allowed. The upper bound is the most entries any source may have; the
        // tighter limit set by the chosen deck comes in check.
        addField(record, at + ".count", Encoding::Byte).number = wholeNumber(recipe[k][0], 0, MAX_SOURCE_ENTRIES, at + " count", ctx).value_or(0);
        addField(record, at + ".deck", Encoding::Reference, "Deck").text = recipe[k][1].Scalar();
      }
    }
    record.expected.set("regionX", Json::numbers(mapX));
    record.expected.set("regionY", Json::numbers(mapY));
  };
  // A recipe draws distinct entries of its source, which the shuffle holds 16 of.
  c.check = [](const Record& record, const LookupFn& lookup, BuildContext& ctx) {
    for (const Field& f : record.fields) {
      // Only the deck fields matter here. The length test keeps the unsigned size() - 5 from
      // wrapping around on a shorter name.
      if (f.name.size() < 5 || f.name.compare(f.name.size() - 5, 5, ".deck") != 0) continue;
      Referenced deck = lookup(f.value.text);
      // A name the lookup cannot resolve has no entries to compare, so it is passed over.
      if (!deck.record) continue;
      const int64_t entries = fieldOf(*deck.record, "entries").number;
      // The draw count sits beside the deck under the same prefix: regions[0].recipe[1].deck leads
      // to regions[0].recipe[1].count.
      const int64_t count = fieldOf(record, f.name.substr(0, f.name.size() - 5) + ".count").number;
      // A deck with 17 rows is refused even for a draw of 1, and a deck with 4 rows for a draw of
      // 5. The size error comes first and hides the draw error, so one source gives one message.
      if (entries > MAX_SOURCE_ENTRIES) {
        ctx.error(f.name + ": " + f.value.text + " has " + std::to_string(entries) + " entries; a source holds at most " +
                  std::to_string(MAX_SOURCE_ENTRIES));
      } else if (count > entries) {
        ctx.error(f.name + ": draws " + std::to_string(count) + " entries of " + f.value.text + ", which has " +
                  std::to_string(entries));
      }
    }
  };
  schema.add(std::move(c));
}

// The result refers into the object's own record and is valid only as long as that record is.
const Value& field(const TableObject& o, const std::string& name) { return fieldOf(*o.record, name); }

std::string at(const TableObject& o) { return o.where + ": " + o.name + ": "; }

// The play screen's leaving depends on the mode: tutorial stages (and only they) have mode 2.
// Duels replace a level's decks and hint for good, so their levels are not played elsewhere.
void checkStages(const TableView& table, std::vector<std::string>& errors) {
  // Level names by where they are played. All three sets must be complete before the levels are
  // walked, since one level may appear in several.
  std::set<std::string> tutorial, story, duel;
  for (const TableObject* t : table.ofClass("Tutorial")) {
    for (const std::string& s : field(*t, "stages").texts) tutorial.insert(s);
  }
  for (const TableObject* m : table.ofClass("Story")) {
    for (const Field& f : m->record->fields) {
      // Stage fields are picked by their ending, and a length above 6 demands a prefix before the
      // dot.
      if (f.name.size() > 6 && f.name.compare(f.name.size() - 6, 6, ".stage") == 0) story.insert(f.value.text);
    }
  }
  for (const TableObject* m : table.ofClass("Duel")) {
    for (const Field& f : m->record->fields) {
      if (f.name.size() > 6 && f.name.compare(f.name.size() - 6, 6, ".stage") == 0) duel.insert(f.value.text);
    }
  }
  for (const TableObject* l : table.ofClass("Level")) {
    const bool inTutorial = tutorial.count(l->name) > 0;
    const int64_t mode = field(*l, "mode").number;
    // This test and the next cover both directions, so a table that passes has mode 2 on exactly
    // the tutorial's levels.
    if (inTutorial && mode != 2) errors.push_back(at(*l) + "a tutorial stage needs mode 2, not " + std::to_string(mode));
    if (!inTutorial && mode == 2) errors.push_back(at(*l) + "mode 2 is for the tutorial's stages only");
    // Two duel regions may share a level, since the set keeps its name once; only a duel stage
    // that the tutorial or a story also plays is refused.
    if (duel.count(l->name) && (inTutorial || story.count(l->name))) {
      errors.push_back(at(*l) + "a duel's stage is played only as a duel (the duel replaces its decks)");
    }
  }
}


// Indexed by side, so the order matters: side 0 uses playerDeck and side 1 opponentDeck, with the
// same 0 and 1 as firstSide.
const char* const DECK_FIELDS[] = {"playerDeck", "opponentDeck"};
constexpr int64_t REPLACER = 7;

// The length test comes first because the unsigned difference would wrap when s is shorter than
// tail.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The placements a side of a level may have to make: the first side places on every other
// empty cell, rounded up.
int64_t placementsNeeded(const TableObject& level, int64_t side) {
  int64_t empty = 0;
  // Each comparison adds 1 for code 0. Holes and cells that already hold a unit need no placement.
  for (int64_t code : field(level, "layout").numbers) empty += code == 0;
  // Seven empty cells mean 4 placements for the side that starts and 3 for the other; with eight,
  // both have 4.
  return side == field(level, "firstSide").number ? (empty + 1) / 2 : empty / 2;
}

// costly is a part of total, not an addition to it: three replacers and five plain cards give
// total 8 and costly 3.
struct DeckCount {
  int64_t total = 0;   // cards
  int64_t costly = 0;  // copies that may cost a placement more
};

// Adds up a deck's copies by walking its ".count" fields. checkGame uses only the total;
// warnDeckMargins needs both numbers.
DeckCount countDeck(const TableView& table, const TableObject& deck) {
  DeckCount count;
  for (const Field& f : deck.record->fields) {
    if (!endsWith(f.name, ".count")) continue;
    count.total += f.value.number;
    // The six characters of ".count" come off and ".card" goes on. A card that is not found still
    // counts towards total but not towards costly.
    const TableObject* card = table.find(fieldOf(*deck.record, f.name.substr(0, f.name.size() - 6) + ".card").text);
    // The class is tested before the fields are read, because type and vanishesOnDeath belong to a
    // Card record. A replacer that also vanishes is counted once.
    if (card && card->schema && card->schema->name == "Card" &&
        (field(*card, "type").number == REPLACER || field(*card, "vanishesOnDeath").number != 0)) {
      count.costly += f.value.number;
    }
  }
  return count;
}

// Every displayed digit stays within 0..9, every type in use has its texts, every layout code
// names a catalogue card, and each side's deck covers the placements it may have to make.
void checkGame(const TableView& table, std::vector<std::string>& errors) {
  std::vector<const TableObject*> cards = table.ofClass("Card");
  std::vector<const TableObject*> catalogues = table.ofClass("Bestiary");
  // One card of the type anywhere in the table sets the flag for every card, whether or not a deck
  // holds it. The second loop needs both flags final, hence the separate pass.
  bool healthAura = false, attackAura = false;
  for (const TableObject* c : cards) {
    int64_t type = field(*c, "type").number;
    healthAura = healthAura || type == HEALTH_AURA;
    attackAura = attackAura || type == ATTACK_AURA;
  }
  std::set<int64_t> namedTypes;
  if (!catalogues.empty()) {
    for (const Field& f : catalogues[0]->record->fields) {
      if (f.name.size() > 5 && f.name.compare(f.name.size() - 5, 5, ".type") == 0) namedTypes.insert(f.value.number);
    }
  }
  for (const TableObject* c : cards) {
    int64_t type = field(*c, "type").number;
    int64_t health = field(*c, "health").number + (healthAura ? 1 : 0);
    // Ability and aura bonuses add up. A PACK card with attack 7 reaches 10 when an attack aura
    // exists and is refused; an ENRAGED card with attack 8 reaches 9 without one and passes. The
    // aura card itself gets the aura bonus too.
    int64_t bonus = (type == LATE_BLOOMER || type == PACK ? 2 : type == ENRAGED ? 1 : 0) + (attackAura ? 1 : 0);
    int64_t attack = field(*c, "attack").number + bonus;
    if (health > MAX_DIGIT) {
      errors.push_back(at(*c) + "health " + std::to_string(health) + " with its bonus is drawn as more than one digit");
    }
    if (attack > MAX_DIGIT) {
      errors.push_back(at(*c) + "attack " + std::to_string(attack) + " with its bonuses is drawn as more than one digit");
    }
    // Without a catalogue this test is skipped, so its absence does not produce an error for each
    // card.
    if (!catalogues.empty() && !namedTypes.count(type)) {
      errors.push_back(at(*c) + "type " + std::to_string(type) + " has no name and description in " +
                       catalogues[0]->name);
    }
  }
  // With no catalogue this stays 0, and then each unit code in a layout is reported.
  int64_t listed = 0;
  if (!catalogues.empty()) listed = static_cast<int64_t>(field(*catalogues[0], "cards").texts.size());
  for (const TableObject* l : table.ofClass("Level")) {
    const std::vector<int64_t>& codes = field(*l, "layout").numbers;
    for (size_t i = 0; i < codes.size(); ++i) {
      // Codes 2p + 2 and 2p + 3 name position p for the two sides, and the halving drops the side.
      // With 8 cards listed, code 17 gives position 7 and passes, while 18 gives position 8 and
      // fails. Codes below 2 name no card.
      if (codes[i] >= 2 && codes[i] / 2 - 1 >= listed) {
        errors.push_back(at(*l) + "layout code " + std::to_string(codes[i]) + " at cell " + std::to_string(i) +
                         " names catalogue card " + std::to_string(codes[i] / 2 - 1) + " of " + std::to_string(listed));
      }
    }
    for (int64_t s = 0; s < 2; ++s) {
      const int64_t needed = placementsNeeded(*l, s);
      const TableObject* deck = table.find(field(*l, DECK_FIELDS[s]).text);
      const DeckCount count = countDeck(table, *deck);
      // A deck that matches the need exactly passes here; how thin that margin is belongs to
      // warnDeckMargins.
      if (count.total < needed) {
        errors.push_back(at(*l) + DECK_FIELDS[s] + " " + deck->name + " holds " + std::to_string(count.total) +
                         " cards for the " + std::to_string(needed) + " placements that side may need");
      }
    }
  }
}

// A replacer (type 7) takes a card without filling an empty cell, and a unit that vanishes on
// death leaves its cell empty again: each such copy may cost its side one more card.
void warnDeckMargins(const TableView& table, std::vector<std::string>& warnings) {
  for (const TableObject* l : table.ofClass("Level")) {
    for (int64_t s = 0; s < 2; ++s) {
      const int64_t needed = placementsNeeded(*l, s);
      const TableObject* deck = table.find(field(*l, DECK_FIELDS[s]).text);
      const DeckCount count = countDeck(table, *deck);
      // A deck below the need is already an error in checkGame, so the warning starts at needed.
      // With 10 placements and 3 costly copies, 10 to 12 cards warn and 13 do not.
      if (count.total >= needed && count.total < needed + count.costly) {
        warnings.push_back(at(*l) + DECK_FIELDS[s] + " " + deck->name + " holds " + std::to_string(count.total) +
                           " cards for the " + std::to_string(needed) + " placements that side may need, and " +
                           std::to_string(count.costly) +
                           " of them (replacers or vanishing) may each cost a placement more");
      }
    }
  }
}

}  // namespace

// Multiplying before dividing keeps the precision: x 960 maps to 2048. y is measured back from
// 480, so for y up to 480 the truncation rounds the result up: y 1 gives 1024 - 1021 = 3, where 1
// * 1024 / 480 would give 2.
MapPoint storyMapPoint(int64_t x, int64_t y) { return {x * 4096 / 1920, 1024 - (480 - y) * 1024 / 480}; }
// The vertical scale matches storyMapPoint, so only x differs. x truncates toward zero: 100 gives
// 213 and -100 gives -213.
MapPoint duelMapPoint(int64_t x, int64_t y) { return {x * 858 / 402, 1024 - (480 - y) * 1024 / 480}; }

// Registers the classes and the rules that span objects. A build function sees one source at a
// time, so a rule that compares objects belongs in a table function. checkGame and checkStages add
// errors, while warnDeckMargins adds only warnings.
void addGameClasses(Schema& schema) {
  addCard(schema);
  addBestiary(schema);
  addDeck(schema);
  addStrategy(schema);
  addLevel(schema);
  addTutorial(schema);
  addDuel(schema);
  schema.addTableCheck(checkGame);
  schema.addTableCheck(checkStages);
  schema.addTableWarning(warnDeckMargins);
}

}  // namespace contentc
