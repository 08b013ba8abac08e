// The table indices the program reaches by number: each must be pinned (`index:`) by an object of
// the class the program casts it to, and the curves among them need the channels the screens
// read. A class the schema does not know yet is not asked for. The story's stages are levels of
// the story's mode, each on one region only; a duel's recipe always draws enough cards for its
// stage.

#include <algorithm>
#include <map>
#include <set>

#include "tools/compiler/Schema.h"

namespace contentc {

namespace {

struct Fixed {
  int64_t index;
  const char* className;
  const char* role;
  int64_t channels = 0;  // curves: the channels read (0: not a curve)
  bool alpha = false;    // curves drawn as an opacity: within 0..1 without overshoot
  bool addresses = false;  // message tables whose entries are web addresses
};

const Fixed FIXED[] = {
    {0, "FacebookPost", "the friends list's post"},
    {9, "Card", "the card the type-17 rule looks for in the deck"},
    {12, "Card", "the card a type-19 placement grants"},
    {13, "Card", "the card a type-20 placement grants"},
    {35, "Duel", "the duel map"},
    {58, "Curve", "the damage numbers' opacity", 1, true},
    {59, "Curve", "the damage numbers' offset", 2},
    {60, "Curve", "the result's pulse", 1},
    {61, "Curve", "the lunge", 1},
    {62, "Curve", "the hit shake", 2},
    {63, "Curve", "the selection pulse", 1},
    {64, "Curve", "the map markers' bob", 2},
    {65, "Curve", "the selected marker's pulse", 2},
    {130, "Story", "the story map"},
    {147, "ComplexEffect", "the menus' moving background"},
    {168, "Messages", "the progress post's pictures", 0, false, true},
    {169, "FacebookPost", "the progress post"},
    {170, "Messages", "the progress post's message"},
    {172, "SoundEffect", "a buff"},
    {173, "SoundEffect", "the other buff"},
    {174, "SoundEffect", "the click"},
    {175, "SoundEffect", "a tap on the hand"},
    {176, "SoundEffect", "a lost stage"},
    {177, "SoundEffect", "the count of a won field"},
    {178, "SoundEffect", "a won stage"},
    {179, "SoundEffect", "the lunge"},
    {180, "SoundEffect", "damage"},
    {181, "SoundEffect", "a unit of side 0 captured"},
    {182, "SoundEffect", "a tentative placement"},
    {183, "SoundEffect", "a unit of side 1 captured"},
    {184, "SoundEffect", "a debuff"},
    {185, "SoundEffect", "the other debuff"},
    {186, "SoundEffect", "the confirm"},
    {187, "Messages", "the defeat lines against the computer"},
    {189, "Messages", "the defeat lines of two players"},
    {190, "Messages", "the victory lines of two players"},
};

constexpr int64_t STORY_MODE = 1;
constexpr int64_t ALPHA_MAX = 65536;  // 1.0 in 16.16
constexpr int64_t BLEND = 1, CUBIC = 2;

std::string at(const TableObject& o) { return o.where + ": " + o.name + ": "; }

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void checkCurve(const TableObject& o, const Fixed& f, std::vector<std::string>& errors) {
  const int64_t channels = fieldOf(*o.record, "channels").number;
  if (channels != f.channels) {
    errors.push_back(at(o) + "index " + std::to_string(f.index) + " (" + f.role + ") is read with " +
                     std::to_string(f.channels) + (f.channels == 1 ? " channel" : " channels") + ", not " +
                     std::to_string(channels));
  }
  if (!f.alpha) return;
  const int64_t type = fieldOf(*o.record, "type").number;
  if (type == BLEND || type == CUBIC) errors.push_back(at(o) + "an opacity curve is linear, step or cosine (blend and cubic overshoot)");
  for (int64_t v : fieldOf(*o.record, "keyValues").numbers) {
    if (v < 0 || v > ALPHA_MAX) {
      errors.push_back(at(o) + "an opacity curve stays within 0 to 1.0");
      break;
    }
  }
}

void checkFixed(const TableView& table, std::vector<std::string>& errors, const std::set<std::string>& known) {
  std::map<int64_t, const TableObject*> pinned;
  for (const TableObject& o : table.objects) {
    if (o.pin) pinned[*o.pin] = &o;
  }
  for (const Fixed& f : FIXED) {
    if (!known.count(f.className)) continue;
    auto found = pinned.find(f.index);
    const std::string what = "index " + std::to_string(f.index) + " (" + f.role + ") must hold a " + f.className;
    if (found == pinned.end()) {
      errors.push_back(what + "; no object is pinned there (index: " + std::to_string(f.index) + ")");
      continue;
    }
    const TableObject& o = *found->second;
    if (!o.schema || o.schema->name != f.className) {
      errors.push_back(at(o) + what + ", not a " + (o.schema ? o.schema->name : "?"));
      continue;
    }
    if (f.channels) checkCurve(o, f, errors);
    if (f.addresses) {
      const std::vector<std::string>& texts = fieldOf(*o.record, "messages").texts;
      for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].rfind("https://", 0) != 0 && texts[i].rfind("http://", 0) != 0) {
          errors.push_back(at(o) + "messages[" + std::to_string(i) + "]: '" + texts[i] + "' is not a web address; index " +
                           std::to_string(f.index) + " (" + f.role + ") is read as picture addresses");
        }
      }
    }
  }

  // The story's regions: levels of the story's mode, one region each.
  std::map<std::string, std::string> regionOf;
  for (const TableObject* story : table.ofClass("Story")) {
    for (const Field& field : story->record->fields) {
      if (!endsWith(field.name, ".stage")) continue;
      const std::string region = field.name.substr(0, field.name.size() - 6);
      const TableObject* stage = table.find(field.value.text);
      if (!stage || !stage->schema || stage->schema->name != "Level") {
        errors.push_back(at(*story) + region + ": the stage '" + field.value.text + "' is not a Level");
        continue;
      }
      const int64_t mode = fieldOf(*stage->record, "mode").number;
      if (mode != STORY_MODE) {
        errors.push_back(at(*story) + region + ": " + stage->name + " has mode " + std::to_string(mode) +
                         "; a story stage has mode " + std::to_string(STORY_MODE));
      }
      auto [it, fresh] = regionOf.emplace(stage->name, story->name + " " + region);
      if (!fresh) errors.push_back(at(*story) + region + ": " + stage->name + " is already the stage of " + it->second);
    }
  }
}

// Both sides' decks of a duel are drawn from its region's recipe: from each source deck that
// many distinct entries. The fewest cards it can draw (the smallest entries) must still cover the
// placements of the side that starts, half the stage's empty cells rounded up.
void checkDuelRecipes(const TableView& table, std::vector<std::string>& errors) {
  for (const TableObject* duel : table.ofClass("Duel")) {
    std::map<std::string, int64_t> fewest;  // region -> fewest cards drawn
    for (const Field& f : duel->record->fields) {
      if (!endsWith(f.name, ".deck")) continue;
      const std::string source = f.name.substr(0, f.name.size() - 5);
      const std::string region = source.substr(0, source.find(".recipe["));
      const TableObject* deck = table.find(f.value.text);
      if (!deck) continue;
      std::vector<int64_t> counts;
      for (const Field& e : deck->record->fields) {
        if (endsWith(e.name, ".count")) counts.push_back(e.value.number);
      }
      std::sort(counts.begin(), counts.end());
      const size_t drawn = static_cast<size_t>(std::max<int64_t>(0, fieldOf(*duel->record, source + ".count").number));
      for (size_t k = 0; k < drawn && k < counts.size(); ++k) fewest[region] += counts[k];
      fewest.emplace(region, 0);
    }
    for (const auto& [region, cards] : fewest) {
      const TableObject* stage = table.find(fieldOf(*duel->record, region + ".stage").text);
      if (!stage) continue;
      int64_t empty = 0;
      for (int64_t code : fieldOf(*stage->record, "layout").numbers) empty += code == 0;
      const int64_t needed = (empty + 1) / 2;
      if (cards < needed) {
        errors.push_back(at(*duel) + region + ": its recipe may draw only " + std::to_string(cards) + " cards for the " +
                         std::to_string(needed) + " placements the first side of " + stage->name + " may need");
      }
    }
  }
}

}  // namespace

void addFixedIndexChecks(Schema& schema) {
  std::set<std::string> known;
  for (const ClassSchema& c : schema.classes()) known.insert(c.name);
  schema.addTableCheck([known](const TableView& table, std::vector<std::string>& errors) { checkFixed(table, errors, known); });
  schema.addTableCheck(checkDuelRecipes);
}

}  // namespace contentc
