// Cards, the catalogue, decks, strategies and levels as the content compiler writes them and the
// program reads them back; the reader's own refusals; the validator's.

#include <gtest/gtest.h>

#include <map>

#include "ModelContent.h"
#include "game/model/GameBoard.h"

namespace {

using rules_test::LoadedContent;

// Feeds source text through the content compiler and checks what comes back from the reader, down
// to the byte count. LoadedContent compiles GAME and makes its objects available by name; RawTable
// skips the compiler and hands hand-written streams to the reader, so the reader's own refusals
// can be tested. The validator test works from the same GAME text, swapping one object per case
// and looking for the error. Reading a table also sets two globals, the datum table and the
// catalogue instance, so the order of loads matters. GAME is shared by several tests, and a change
// to one object can break expectations far from it.
const char* const GAME = R"(
card.a: {class: Card, name: "Imp|Scout", type: 3, health: 3, attack: 1, arrows: [n, se, 4], sprites: [2, 5]}
card.b: {class: Card, name: Wall, type: 1, health: 5, attack: 0, vanishesOnDeath: true, sprites: [7, 7]}
card.c: {class: Card, name: Wolf, type: 3, health: 2, attack: 2, arrows: [0, 1, 2, 3, 4, 5], sprites: [0, 1]}
bestiary:
  class: Bestiary
  cards: [card.a, card.b, card.c]
  types: [{type: 3, name: "Late|bloomer", key: "late|key", description: Grows}, {type: 1, name: Quick, description: First}]
deck.player: {class: Deck, entries: [[card.a, 3], [card.b, 0], [card.c, 2]]}
deck.opponent: {class: Deck, entries: [[card.c, 4]]}
deck.empty: {class: Deck}
deck.twice: {class: Deck, entries: [[card.a, 1], [card.a, 4]]}
ai.plain:
  class: AIStrategy
  openingPercent: 40
  opening: {base: 1, health: -2, attack: 3, arrow: 4, openArrow: 5, special: 6}
  ahead: {base: 32767}
  behind: {special: -32768}
level.one:
  class: Level
  title: "First|stage"
  briefing: [Page one, "Page|two"]
  mode: 1
  boardOffsetX: 70
  boardOffsetY: -12
  width: 3
  height: 2
  background: 4
  playerStrategy: ai.plain
  opponentStrategy: ai.plain
  playerDeck: deck.player
  opponentDeck: deck.opponent
  firstSide: 1
  winPercent: 60
  keyCards: [card.b]
  extraCards: [7, -3]
  victoryText: [Won]
  layout: [[2, 0, -1], [5, 0, 0]]
)";

// A null string becomes the text "<null>", so a missing string fails a comparison instead of being
// dereferenced. The catalogue test below also uses that text to expect empty slots.
std::string utf8(const lang_String__ref& s) { return s ? s->toUtf8() : "<null>"; }

// Each of the six low hex digits stands for one direction, the highest digit for direction 0, and
// a digit counts as soon as it is not zero. So 0x0F0000 has its fifth digit from the right set and
// gives direction 1, while the lowest digit gives direction 5.
TEST(CardRecord, DirectionWordsBecomeSixBits) {
  const int32_t cases[][2] = {
      {0, 0},
      {0xFFFFFF, 0x3F},
      {0x0F0000, 1 << 1},
      {0x7000000, 0},          // a digit above the six
      {0x000001, 1 << 5},      // only the lowest digit
      {0x101010, 0b010101},    // directions 0, 2 and 4
      {0x7101010, 0b010101},   // valid digits with one above them
      {static_cast<int32_t>(0xF0000009u), 1 << 5},
  };
  for (const auto& c : cases) EXPECT_EQ(velmarch_Card::arrowsFromWord(c[0]), c[1]) << std::hex << c[0];
}

// Everything the compiler writes, the reader reads back to the last byte. The vanish flag is
// one byte in the record: written as a packed bit instead, every later field would shift.
TEST(GameRecords, RoundTripThroughTheCompilerAndTheReader) {
  LoadedContent content(GAME);
  ASSERT_NE(kivo_Datum::table, nullptr);
  {
    // A second read by hand, because the byte count is to be had from the reader: anything left
    // over would mean that compiler and reader disagree about the length of some record.
    kivo_Resource__ref reader = kivo_Resource::load(lang_String::fromUtf8("resources").get());
    kivo_DatumManager__ref manager = new kivo_DatumManager();
    reader->readDatumTable(manager.get());
    EXPECT_EQ(reader->remaining(), 0);
    // That read made a second catalogue the instance; the table's own comes back with a load.
    kivo_DatumManager::load(lang_String::fromUtf8("resources").get());
  }

  // The objects are fetched after the reload above, so they belong to the same load as the
  // catalogue instance they are compared with.
  velmarch_Card__ref a = content.get<velmarch_Card>("card.a"), b = content.get<velmarch_Card>("card.b"),
                     c = content.get<velmarch_Card>("card.c");
  ASSERT_TRUE(a && b && c);
  // A bar in a text the player sees comes back as a line break; the type keys further down keep
  // theirs.
  EXPECT_EQ(utf8(a->name), "Imp\nScout");
  EXPECT_EQ(a->type, 3);
  EXPECT_EQ(a->health, 3);
  EXPECT_EQ(a->attack, 1);
  EXPECT_FALSE(a->vanishesOnDeath);
  // The source mixes words and digits: n is 0, se is 2 and 4 stands for itself, so bits 0, 2 and 4
  // are set, which makes 21.
  EXPECT_EQ(a->arrows, 0b010101);
  EXPECT_EQ(a->spriteIndices->at(0), 2);
  EXPECT_EQ(a->spriteIndices->at(1), 5);
  EXPECT_TRUE(b->vanishesOnDeath);
  EXPECT_EQ(b->arrows, 0);
  EXPECT_EQ(b->spriteIndices->at(1), 7);
  EXPECT_EQ(c->arrows, 63);

  velmarch_Bestiary__ref bestiary = content.get<velmarch_Bestiary>("bestiary");
  EXPECT_EQ(velmarch_Bestiary::instance, bestiary);
  ASSERT_EQ(bestiary->cards->length, 3);
  EXPECT_EQ(bestiary->cards->at(1), b);
  // The index is the card's place in the catalogue's list, counted from 0, and not its type:
  // card.b is of type 1 and also second, but card.c is of type 3 and has index 2.
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(c->index, 2);
  // The tables are indexed by card type, 0 to 25, and keep their full length however few types the
  // source describes. The slots without an entry stay null, as the loop below checks.
  ASSERT_EQ(bestiary->typeNames->length, 26);
  EXPECT_EQ(utf8(bestiary->typeNames->at(3)), "Late\nbloomer");  // localised
  EXPECT_EQ(utf8(bestiary->typeKeys->at(3)), "late|key");        // as written
  EXPECT_EQ(utf8(bestiary->typeDescriptions->at(1)), "First");
  for (int32_t t = 0; t < 26; ++t) {
    if (t == 1 || t == 3) continue;
    EXPECT_EQ(bestiary->typeNames->at(t), nullptr) << t;
    EXPECT_EQ(bestiary->typeDescriptions->at(t), nullptr) << t;
  }

  velmarch_Deck__ref player = content.get<velmarch_Deck>("deck.player");
  ASSERT_EQ(player->counts->length, 3);
  EXPECT_EQ(player->counts->at(0), 3);
  EXPECT_EQ(player->counts->at(2), 2);
  EXPECT_EQ(player->cards->at(2), c);

  velmarch_AIStrategy__ref ai = content.get<velmarch_AIStrategy>("ai.plain");
  EXPECT_EQ(ai->openingPercent, 40);
  velmarch_AITactics* o = ai->openingTactics.get();
  // Six different values, so that two weights read in the wrong order would show up.
  EXPECT_EQ(std::vector<int32_t>({o->baseWeight, o->healthWeight, o->attackWeight, o->arrowWeight, o->openArrowWeight,
                                  o->specialWeight}),
            std::vector<int32_t>({1, -2, 3, 4, 5, 6}));
  // The two ends of a signed 16-bit number survive the trip, sign included. Weights the source
  // leaves out, such as the special weight here, read back as 0.
  EXPECT_EQ(ai->aheadTactics->baseWeight, 32767);
  EXPECT_EQ(ai->aheadTactics->specialWeight, 0);
  EXPECT_EQ(ai->behindTactics->specialWeight, -32768);

  velmarch_Level__ref level = content.get<velmarch_Level>("level.one");
  EXPECT_EQ(utf8(level->title), "First\nstage");
  ASSERT_EQ(level->briefing->length, 2);
  EXPECT_EQ(utf8(level->briefing->at(1)), "Page\ntwo");
  EXPECT_EQ(level->mode, 1);
  EXPECT_EQ(level->boardOffsetX, 70);  // stored halved
  // Halving loses nothing on an even number: -12 is kept as -6 and doubled again. An odd offset
  // could not come back whole, which is why the validator test expects 35 to be refused.
  EXPECT_EQ(level->boardOffsetY, -12);
  EXPECT_EQ(level->width, 3);
  EXPECT_EQ(level->height, 2);
  EXPECT_EQ(level->background, 4);
  EXPECT_EQ(level->playerStrategy, ai);
  EXPECT_EQ(level->opponentStrategy, ai);
  EXPECT_EQ(level->playerDeck, player);
  EXPECT_EQ(level->opponentDeck, content.get<velmarch_Deck>("deck.opponent"));
  EXPECT_EQ(level->firstSide, 1);
  EXPECT_EQ(level->winPercent, 60);
  ASSERT_EQ(level->keyCards->length, 1);
  // Key cards are kept as numbers, not as references, and the number is the one indexOf gives, the
  // same kind that hasAtLeast takes for a deck.
  EXPECT_EQ(level->keyCards->at(0), content.indexOf("card.b"));
  EXPECT_EQ(level->extraCards->length, 2);
  EXPECT_EQ(level->extraCards->at(1), -3);
  EXPECT_EQ(utf8(level->victoryText->at(0)), "Won");
  // This compares the arrays themselves and not their contents: a text list the source leaves out
  // must be the shared array, not a fresh one of length 0.
  EXPECT_EQ(level->defeatText, kivo_Resource::EMPTY_STRINGS);  // the shared empty arrays
  EXPECT_EQ(level->introText, kivo_Resource::EMPTY_STRINGS);
  // The layout is flattened row by row, so the cell in row r and column c of this field, 3 wide,
  // is at r * 3 + c. The 5 that opens the second row lands at 3.
  EXPECT_EQ(std::vector<int8_t>(level->layout->begin(), level->layout->end()), (std::vector<int8_t>{2, 0, -1, 5, 0, 0}));
  // The source sets neither of these two fields, so the values are the defaults: hints on, region
  // 0.
  EXPECT_TRUE(level->hintEnabled);
  EXPECT_EQ(level->regionIndex, 0);

  // The stage plays from it: the pre-placed units are catalogue cards, and side 1 moves first.
  velmarch_GameBoard__ref board = new velmarch_GameBoard();
  board->setupLevel(level.get());
  // From 2 upwards a layout code holds a card and a side: take 2 off, then half of the rest is the
  // catalogue index and the odd bit is the side. Code 2 gives card 0 on side 0; code 5 leaves 3,
  // which is card 1 on side 1.
  EXPECT_EQ(board->cells->at(0)->card, a);
  EXPECT_EQ(board->cells->at(3)->card, b);
  EXPECT_EQ(board->cells->at(3)->side, 1);
  // The first side is checked after one endTurn, since it is this call that opens the first turn
  // once the level is set up.
  board->endTurn();
  EXPECT_EQ(board->side, 1);
  // Card b stands on side 1: the key card loses the stage once the field is full.
  for (int32_t i : {1, 4, 5}) board->placeUnit(board->cells->at(i).get(), c.get(), 0);
  EXPECT_EQ(board->outcome(), velmarch_GameBoard::LOST);
}

TEST(GameRecords, DecksCountTheirCardsAndCopiesShareThem) {
  LoadedContent content(GAME);
  velmarch_Deck__ref player = content.get<velmarch_Deck>("deck.player");
  velmarch_Deck__ref empty = content.get<velmarch_Deck>("deck.empty");
  velmarch_Card__ref a = content.get<velmarch_Card>("card.a");
  ASSERT_TRUE(player && empty && a);
  EXPECT_EQ(empty->cards->length, 0);
  // A deck without entries has an array of length 0 rather than null, so searching it gives -1
  // without a special case.
  EXPECT_EQ(empty->indexOf(a.get()), -1);
  EXPECT_FALSE(empty->contains(a.get()));

  velmarch_Deck__ref copy = new velmarch_Deck();
  copy->copyFrom(player.get());
  // Taking a card from the copy must leave the original at 3, so the counts are copied. The card
  // array is never changed here and both decks point to the same one.
  --(*copy->counts)[0];
  EXPECT_EQ(copy->getCount(a.get()), 2);
  EXPECT_EQ(player->getCount(a.get()), 3);
  EXPECT_EQ(copy->cards, player->cards);

  struct Case {
    const char* deck;
    const char* card;
    int32_t n;
    bool expected;
  } cases[] = {
      {"deck.opponent", "card.a", 1, false},  // not listed
      {"deck.player", "card.b", 1, false},    // listed with 0 left
      {"deck.player", "card.a", 3, true},
      {"deck.player", "card.a", 4, false},
      {"deck.twice", "card.a", 1, true},
      {"deck.twice", "card.a", 2, false},     // the first entry counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content.get<velmarch_Deck>(c.deck)->hasAtLeast(content.indexOf(c.card), c.n), c.expected)
        << c.deck << " " << c.card << " " << c.n;
  }
  // The search stops at the first entry for a card, so the count is 1: neither the 4 of the second
  // entry nor the sum of 5.
  EXPECT_EQ(content.get<velmarch_Deck>("deck.twice")->getCount(a.get()), 1);
}

// The card record byte for byte: the vanish flag is one byte of the record, not a bit of the
// table's boolean block.
TEST(CardRecord, TheCompilerWritesTheRecordTheReaderReads) {
  std::vector<std::string> errors;
  std::optional<contentc::Output> out = rules_test::compileDatums(
      "card.b: {class: Card, name: Wall, type: 1, health: 5, attack: 0, vanishesOnDeath: true, arrows: [s, nw], "
      "sprites: [7, 8]}\n",
      errors);
  ASSERT_TRUE(out) << (errors.empty() ? "" : errors[0]);
  // The expected record is written field by field in the order the reader takes it: name, type,
  // health, attack, vanish flag, arrows, then the two sprites. A change to the format has to be
  // made in the compiler, the reader and here.
  contentc::DatumTableWriter expected({velmarch_Card::CLASS_ID});
  contentc::StreamWriter& w = expected.fields();
  w.writeUTF("Wall");
  w.writeByte(1);
  w.writeByte(5);
  w.writeByte(0);
  w.writeBooleanByte(true);
  // Counting hex digits from the left, direction 0 first, the fourth and the sixth are set, which
  // are s and nw in the source.
  w.writeInt(0x000101);  // directions 3 and 5
  w.writeShort(7);
  w.writeShort(8);
  // Without this flag the test would pass when the compiler writes no asset called "resources", as
  // the loop would then compare nothing.
  bool found = false;
  for (const auto& [name, bytes] : out->assets) {
    if (name != "resources") continue;
    found = true;
    EXPECT_EQ(bytes, expected.finish().bytes());
  }
  EXPECT_TRUE(found);
}

// Streams the compiler would never write, read by the program's reader.
class RawTable {
 public:
  RawTable() : app(new rules_test::ModelApplication()) {}
  // Reading a table leaves these two globals pointing at its objects. They are reset here so that
  // the next test, or the next RawTable in the same test, starts with neither.
  ~RawTable() {
    kivo_Datum::table = nullptr;
    velmarch_Bestiary::instance = nullptr;
  }
  // Stores the finished table as an asset and reads it back by name, the way the program does.
  // When the reader throws, list stays empty and remaining keeps its -1.
  void load(const contentc::DatumTableWriter& table) {
    assets.put("raw", table.finish().bytes());
    kivo_Resource__ref reader = kivo_Resource::load(lang_String::fromUtf8("raw").get());
    kivo_DatumManager__ref manager = new kivo_DatumManager();
    list = reader->readDatumTable(manager.get());
    remaining = reader->remaining();
  }
  // Members are built in this order and destroyed in reverse, so the asset store is there before
  // the application and outlives both it and the objects in the list.
  kv_test::TempAssets assets;
  kivo_Application__ref app;
  ArrayRef<kivo_Datum__ref> list;
  int32_t remaining = -1;
};

TEST(BestiaryReader, TypesOutsideTheTablesAreReadAndSkipped) {
  RawTable raw;
  contentc::DatumTableWriter table({velmarch_Bestiary::CLASS_ID});
  contentc::StreamWriter& w = table.fields();
  w.writeShort(0);
  w.writeShort(4);
  // 26 and -1 lie just outside the range 0 to 25. Their three strings must still be read, or the
  // next entry would start in the middle of a text and the byte count would not end at 0.
  for (int32_t t : {26, 3, -1, 3}) {
    w.writeByte(t);
    w.writeUTF("name " + std::to_string(t));
    w.writeUTF("key");
    w.writeUTF("text");
  }
  raw.load(table);
  EXPECT_EQ(raw.remaining, 0);
  velmarch_Bestiary__ref b = kv_cast<velmarch_Bestiary>((*raw.list)[0]);
  EXPECT_EQ(velmarch_Bestiary::instance, b);
  EXPECT_EQ(b->cards->length, 0);
  for (int32_t t = 0; t < 26; ++t) {
    EXPECT_EQ(utf8(b->typeNames->at(t)), t == 3 ? "name 3" : "<null>") << t;
  }
}

TEST(BestiaryReader, NoEntriesStillGiveThreeTablesOf26) {
  RawTable raw;
  contentc::DatumTableWriter table({velmarch_Bestiary::CLASS_ID});
  table.fields().writeShort(0);
  table.fields().writeShort(0);
  raw.load(table);
  velmarch_Bestiary__ref b = kv_cast<velmarch_Bestiary>((*raw.list)[0]);
  for (const auto& t : {b->typeNames, b->typeKeys, b->typeDescriptions}) {
    ASSERT_EQ(t->length, 26);
    for (const lang_String__ref& s : *t) EXPECT_EQ(s, nullptr);
  }
}

TEST(RecordReaders, RefuseWhatWouldBreakADuel) {
  // Writes a whole card record with just type and health left open. Each case below spoils one of
  // them and keeps the other valid, so the refusal can have one cause.
  auto card = [](contentc::StreamWriter& w, int32_t type, int32_t health) {
    w.writeUTF("x");
    w.writeByte(type);
    w.writeByte(health);
    w.writeByte(1);
    w.writeBooleanByte(false);
    w.writeInt(0);
    w.writeShort(0);
    w.writeShort(0);
  };
  {
    RawTable raw;
    contentc::DatumTableWriter table({velmarch_Card::CLASS_ID});
    card(table.fields(), 26, 1);
    KV_EXPECT_THROW(raw.load(table), lang_IllegalArgumentException);
  }
  {
    RawTable raw;
    contentc::DatumTableWriter table({velmarch_Card::CLASS_ID});
    card(table.fields(), 0, 0);
    KV_EXPECT_THROW(raw.load(table), lang_IllegalArgumentException);
  }
  {
    // A deck entry that is a strategy.
    RawTable raw;
    contentc::DatumTableWriter table({velmarch_AIStrategy::CLASS_ID, velmarch_Deck::CLASS_ID});
    table.fields().writeByte(0);
    // One byte for the opening percentage and 18 shorts, three sets of six weights, make up the
    // strategy. The deck's fields follow in the same stream, in the order of the class list, and
    // its reference 0 points back at the strategy.
    for (int k = 0; k < 18; ++k) table.fields().writeShort(0);
    table.fields().writeShort(1);
    table.fields().writeShort(1);
    table.writeReference(0);
    KV_EXPECT_THROW(raw.load(table), lang_IllegalArgumentException);
  }
}

// Sources the compiler must refuse, each one fault on top of GAME; the error names the fault.
TEST(GameValidator, RefusesDataThatWouldCrashOrStallADuel) {
  // Several limits apply to what a value can grow to and not to what is written: an attack of 8 is
  // refused because its bonuses make it 10. The deck case counts turns: the field has 3 empty
  // cells and side 1 starts, so the opponent places 2 units and a single card is too few.
  struct Case {
    const char* fault;
    std::map<std::string, std::string> replace;  // object name -> its new source line
    const char* message;
  } cases[] = {
      {"a card type past 25", {{"card.c", "{class: Card, name: W, type: 26, health: 2, attack: 2, sprites: [0, 1]}"}},
       "type: 26 outside 0..25"},
      {"a card without health", {{"card.c", "{class: Card, name: W, type: 3, health: 0, attack: 2, sprites: [0, 1]}"}},
       "health: 0 outside 1..9"},
      {"an attack that grows past 9", {{"card.c", "{class: Card, name: W, type: 3, health: 2, attack: 8, sprites: [0, 1]}"}},
       "attack 10 with its bonuses"},
      {"a health aura lifts a 9 past one digit",
       {{"card.c", "{class: Card, name: W, type: 2, health: 9, attack: 2, sprites: [0, 1]}"}}, "health 10 with its bonus"},
      {"an unknown direction", {{"card.c", "{class: Card, name: W, type: 3, health: 2, attack: 1, arrows: [up], sprites: [0, 1]}"}},
       "'up' is not a direction"},
      {"a type without texts", {{"card.c", "{class: Card, name: W, type: 5, health: 2, attack: 1, sprites: [0, 1]}"}},
       "type 5 has no name and description"},
      {"a catalogue type past 25",
       {{"bestiary", "{class: Bestiary, cards: [card.a], types: [{type: 26, name: x, description: y}]}"}},
       "type: 26 outside 0..25"},
      {"a deck count drawn as two digits", {{"deck.empty", "{class: Deck, entries: [[card.a, 10]]}"}},
       "count: 10 outside 0..9"},
      {"a deck of something else", {{"deck.empty", "{class: Deck, entries: [[ai.plain, 1]]}"}}, "is a AIStrategy, not a Card"},
      {"a deck too small for its side",
       {{"deck.opponent", "{class: Deck, entries: [[card.c, 1]]}"}}, "holds 1 cards for the 2 placements"},
      {"layout code 1", {{"level.one", "{class: Level, width: 2, height: 1, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                                       "playerDeck: deck.player, opponentDeck: deck.opponent, layout: [[1, 0]]}"}},
       "code 1 is no cell"},
      {"a code past the catalogue",
       {{"level.one", "{class: Level, width: 2, height: 1, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                      "playerDeck: deck.player, opponentDeck: deck.opponent, layout: [[8, 0]]}"}},
       "names catalogue card 3 of 3"},
      {"a field of holes", {{"level.one", "{class: Level, width: 2, height: 1, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                                          "playerDeck: deck.player, opponentDeck: deck.opponent, layout: [[-1, -1]]}"}},
       "every cell is a hole"},
      {"a short layout", {{"level.one", "{class: Level, width: 2, height: 2, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                                        "playerDeck: deck.player, opponentDeck: deck.opponent, layout: [[0, 0]]}"}},
       "2 rows of 2 codes"},
      {"a level without its opponent's strategy",
       {{"level.one", "{class: Level, width: 1, height: 1, playerStrategy: ai.plain, playerDeck: deck.player, "
                      "opponentDeck: deck.opponent, layout: [[0]]}"}},
       "missing field 'opponentStrategy'"},
      {"a first side of 2", {{"level.one", "{class: Level, width: 1, height: 1, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                                           "playerDeck: deck.player, opponentDeck: deck.opponent, firstSide: 2, layout: [[0]]}"}},
       "firstSide: 2 outside 0..1"},
      {"an odd offset", {{"level.one", "{class: Level, width: 1, height: 1, playerStrategy: ai.plain, opponentStrategy: ai.plain, "
                                       "playerDeck: deck.player, opponentDeck: deck.opponent, boardOffsetX: 35, layout: [[0]]}"}},
       "35 is odd"},
      {"a second catalogue", {{"deck.empty", "{class: Bestiary, cards: [card.a]}"}}, "there may be only one"},
  };
  std::vector<std::string> errors;
  // GAME must compile untouched first; otherwise a refusal below could come from the base text and
  // not from the replaced object.
  ASSERT_TRUE(rules_test::compileDatums(GAME, errors)) << (errors.empty() ? "" : errors[0]);
  for (const Case& c : cases) {
    // Replace whole top-level objects: the multi-line ones end at the next unindented line.
    std::string source;
    std::string text = GAME;
    size_t start = 0;
    bool skipping = false;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      size_t colon = line.find(':');
      // A new object starts on an unindented line with a colon. The first colon ends the name, so
      // those inside the braces do no harm, and the blank line that opens GAME is copied as it is.
      bool top = !line.empty() && line[0] != ' ' && colon != std::string::npos;
      if (top) skipping = false;
      if (top && c.replace.count(line.substr(0, colon))) {
        source += line.substr(0, colon) + ": " + c.replace.at(line.substr(0, colon)) + "\n";
        // Stays set over the indented lines that follow, so the rest of a replaced object such as
        // level.one is dropped until the next top-level name.
        skipping = true;
        continue;
      }
      if (!skipping) source += line + "\n";
    }
    errors.clear();
    EXPECT_FALSE(rules_test::compileDatums(source, errors)) << c.fault;
    // One fault may bring more than one error, so the message is looked for in all of them
    // together.
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.fault << ":\n" << all;
  }
}

}  // namespace
