#pragma once
// The class schema: for each class the factory can make, its id, its fields in stream order and
// how the readable source converts to them. A class with plain fields needs only a field list; a
// class whose source is friendlier than its record (curves) adds a build function.
// The built-in classes are listed in Classes.cpp (the game's in GameClasses.cpp); see
// docs/content.md for adding one.

#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/compiler/Json.h"

namespace contentc {

enum class Encoding {
  Byte,           // i8
  UnsignedByte,   // u8
  Short,          // i16
  UnsignedShort,  // u16
  Int,            // i32
  BooleanByte,    // one byte, 1 or 0
  PackedBoolean,  // a bit of the table's boolean block
  String,         // modified UTF-8 with its length
  ByteArray,
  ShortArray,
  IntArray,
  StringArray,
  Reference,      // short index of another object of the table
  ReferenceList,  // short count, then that many references
};

// How a number of the source becomes the stored number.
enum class Unit {
  Plain,  // as written (a whole number)
  Fixed,   // a real number stored as 16.16, rounded to the nearest
  Colour,  // '#RRGGBB' (opaque) or '#AARRGGBB', stored as the ARGB bits
};

struct Value {
  Encoding encoding = Encoding::Int;
  int64_t number = 0;                // numbers and booleans
  std::string text{};                // a string; a reference's target name
  std::vector<int64_t> numbers{};    // number arrays
  std::vector<std::string> texts{};  // string arrays; reference lists' target names
};

struct Field {
  std::string name;
  Value value;
  std::string targetClass{};  // references made by a build function: the class the target must be
};

// One object as it goes into the stream, and what the program holds after reading it.
struct Record {
  std::vector<Field> fields;             // in stream order
  Json expected;                         // values the object computes on reading (manifest)
  std::vector<std::string> localized;    // texts the key table must hold
};

struct FieldRule {
  std::string name;
  Encoding encoding;
  std::optional<std::string> defaultValue{};  // YAML text used when the source omits the field
  Unit unit = Unit::Plain;
  std::string targetClass{};  // references: the class the target must be ("" for any; "A|B" for either)
  bool localized = false;   // strings: shown through the localisation table
};

// Collects errors about one object; every message names the object.
class BuildContext {
 public:
  BuildContext(std::string where, std::vector<std::string>& errors) : where_(std::move(where)), errors_(errors) {}
  void error(const std::string& message) { errors_.push_back(where_ + ": " + message); }
  size_t errorCount() const noexcept { return errors_.size(); }

 private:
  std::string where_;
  std::vector<std::string>& errors_;
};

struct ClassSchema;
using BuildFn = std::function<void(const ClassSchema& schema, const YAML::Node& source, Record& record, BuildContext& ctx)>;

// Another object of the content, for checks across objects.
struct Referenced {
  const ClassSchema* schema = nullptr;
  const Record* record = nullptr;
};
// The object of that name (both null when there is none).
using LookupFn = std::function<Referenced(const std::string& name)>;
using CheckFn = std::function<void(const Record& record, const LookupFn& lookup, BuildContext& ctx)>;

// A field of a built record by name; an empty value when there is none (a record whose build
// failed half-way).
const Value& fieldOf(const Record& record, const std::string& name);

struct ClassSchema {
  std::string name;  // the `class:` of the source
  int32_t id = 0;    // the factory's class identifier
  std::vector<FieldRule> fields;
  // Replaces the field-by-field conversion; may use convertField for the plain parts.
  BuildFn build;
  // At most one object of the class (a singleton the program sets when reading it).
  bool single = false;
  // Runs once every reference of the record names an object of the right class: rules that
  // look at the objects it refers to.
  CheckFn check;
};

// Converts the source value of one field; reports errors and returns a zero value on failure.
Value convertField(const FieldRule& field, const YAML::Node& node, BuildContext& ctx);
// Every field of the schema from the source, in order, refusing keys the schema does not know.
void buildFields(const ClassSchema& schema, const YAML::Node& source, Record& record, BuildContext& ctx);
// A whole number of the source in [lo, hi].
std::optional<int64_t> wholeNumber(const YAML::Node& node, int64_t lo, int64_t hi, const std::string& what,
                                   BuildContext& ctx);
// A real number as 16.16, rounded to the nearest, within the int range.
std::optional<int64_t> fixedNumber(const YAML::Node& node, const std::string& what, BuildContext& ctx);

// The whole table as the cross-object checks see it: every record built, every reference known
// to exist and to be of its class.
struct TableObject {
  std::string name;
  std::string where;  // file:line
  const ClassSchema* schema = nullptr;
  const Record* record = nullptr;
  std::optional<int64_t> pin{};  // the index it is pinned to, if any
};

struct TableView {
  std::vector<TableObject> objects;
  const TableObject* find(const std::string& name) const;
  std::vector<const TableObject*> ofClass(const std::string& className) const;
};

// A rule over several objects (a level's layout against the catalogue, say). Errors name the
// object they are about.
using TableCheckFn = std::function<void(const TableView& table, std::vector<std::string>& errors)>;

class Schema {
 public:
  // The classes the program's factory makes (Classes.cpp).
  static Schema standard();
  // The game's whole table: the standard classes, and every index the program reaches by
  // number holding its class (what contentc builds the shipped pack with).
  static Schema game();

  // Throws std::invalid_argument for a name or id already present.
  void add(ClassSchema schema);
  const ClassSchema* find(const std::string& name) const;
  const std::vector<ClassSchema>& classes() const noexcept { return classes_; }
  void addTableCheck(TableCheckFn check) { tableChecks_.push_back(std::move(check)); }
  const std::vector<TableCheckFn>& tableChecks() const noexcept { return tableChecks_; }
  // A rule whose findings are warnings: the content still builds (a deck that may run short
  // only when some cards come back).
  void addTableWarning(TableCheckFn check) { tableWarnings_.push_back(std::move(check)); }
  const std::vector<TableCheckFn>& tableWarnings() const noexcept { return tableWarnings_; }

 private:
  std::vector<ClassSchema> classes_;
  std::vector<TableCheckFn> tableChecks_;
  std::vector<TableCheckFn> tableWarnings_;
};

// Where a map region of the design space lies on the map's pixels (the story's design space is
// 1920 x 480, the duel's 402 x 480; both maps are 1024 high).
struct MapPoint {
  int64_t x = 0, y = 0;
};
MapPoint storyMapPoint(int64_t x, int64_t y);
MapPoint duelMapPoint(int64_t x, int64_t y);

// The game's records and their cross-object rules (GameClasses.cpp).
void addGameClasses(Schema& schema);
// The table indices the program reaches by number and the class each must hold
// (FixedIndices.cpp); only classes already added are asked for, so it comes after every class.
// A fragment of content (a test's fixture) is compiled without it.
void addFixedIndexChecks(Schema& schema);

}  // namespace contentc
