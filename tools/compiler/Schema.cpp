/*
 * Turns YAML source values into the typed values of a record, checking each against the limits of
 * its encoding. buildFields walks a class's rules in order and hands each node, or the parsed
 * default, to convertField, which picks a helper by encoding. A bad value is reported to the
 * shared BuildContext and replaced by a zero or empty one, so a single pass can report several
 * errors and the caller has to look at the errors before using the record. The lookups at the end
 * are linear searches returning pointers or references into the containers they search.
 */
#include "tools/compiler/Schema.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "tools/compiler/StreamWriter.h"

namespace contentc {

namespace {

// Both ends are inclusive.
struct Range {
  int64_t lo, hi;
};

// An array encoding gives the range of one element, not of the array.
Range rangeOf(Encoding e) {
  switch (e) {
    case Encoding::Byte:
    case Encoding::ByteArray:
      return {-128, 127};
    case Encoding::UnsignedByte:
      return {0, 255};
    case Encoding::Short:
    case Encoding::ShortArray:
      return {-32768, 32767};
    case Encoding::UnsignedShort:
      return {0, 65535};
    default:
      return {INT32_MIN, INT32_MAX};
  }
}

// A list, map or null node gives an empty string, which the number and colour parsers then reject
// as they would an empty scalar.
std::string scalarText(const YAML::Node& node) { return node.IsScalar() ? node.Scalar() : std::string(); }

std::optional<int64_t> colourNumber(const YAML::Node& node, const std::string& what, BuildContext& ctx) {
  std::string s = scalarText(node);
  // Seven characters are '#' and six digits, nine are '#' and eight. Checking the digits first
  // means std::stoul below cannot throw, and eight hex digits fit in 32 bits.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
      s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    ctx.error(what + ": a colour is '#RRGGBB' or '#AARRGGBB', not '" + s + "'");
    return std::nullopt;
  }
  uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
  // Six digits carry no alpha, so it is set to opaque: '#FF8000' becomes 0xFFFF8000. The signed
  // cast below then gives -32768, which keeps the bits while staying inside the int range that
  // writeInt accepts.
  if (s.size() == 7) v |= 0xFF000000u;
  return static_cast<int32_t>(v);
}

// Converts one number, be it a whole field or one element of an array field; `what` is the label
// used in messages.
std::optional<int64_t> number(const FieldRule& field, const YAML::Node& node, const std::string& what,
                              BuildContext& ctx) {
  Range r = rangeOf(field.encoding);
  if (field.unit == Unit::Colour) {
    if (field.encoding != Encoding::Int && field.encoding != Encoding::IntArray) {
      ctx.error(what + ": a colour needs an int field");
      return std::nullopt;
    }
    return colourNumber(node, what, ctx);
  }
  if (field.unit == Unit::Fixed) {
    std::optional<int64_t> v = fixedNumber(node, what, ctx);
    // fixedNumber only guarantees the int range, so narrower fields are checked here on the scaled
    // value: 0.5 becomes 32768, which fits an unsigned short but not a short.
    if (v && (*v < r.lo || *v > r.hi)) {
      ctx.error(what + ": " + scalarText(node) + " does not fit its field");
      return std::nullopt;
    }
    return v;
  }
  return wholeNumber(node, r.lo, r.hi, what, ctx);
}

std::optional<std::string> text(const YAML::Node& node, const std::string& what, BuildContext& ctx) {
  if (!node.IsScalar()) {
    ctx.error(what + ": expected a text");
    return std::nullopt;
  }
  try {
    // The encoding is done here only to test it; the UTF-8 source text is what gets returned.
    // Malformed UTF-8 surfaces as a WriteError, turned below into an error that names the field.
    std::u16string units = utf16FromUtf8(node.Scalar());
    if (modifiedUtf8(units).size() > static_cast<size_t>(MAX_STRING_BYTES)) {
      ctx.error(what + ": text longer than " + std::to_string(MAX_STRING_BYTES) + " encoded bytes");
      return std::nullopt;
    }
  } catch (const WriteError& e) {
    ctx.error(what + ": " + e.what());
    return std::nullopt;
  }
  return node.Scalar();
}

bool sequence(const YAML::Node& node, const std::string& what, BuildContext& ctx) {
  if (!node.IsSequence()) {
    ctx.error(what + ": expected a list");
    return false;
  }
  // The stream stores counts as signed shorts, so a longer list could not be written.
  if (node.size() > static_cast<size_t>(MAX_COUNT)) {
    ctx.error(what + ": more than " + std::to_string(MAX_COUNT) + " elements");
    return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> wholeNumber(const YAML::Node& node, int64_t lo, int64_t hi, const std::string& what,
                                   BuildContext& ctx) {
  std::string s = scalarText(node);
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise be taken for this one.
  errno = 0;
  char* end = nullptr;
  // Base 0 follows the C prefixes: '0x10' is 16 and '010' is 8. For an empty string `end` stays
  // null, so the emptiness test must come first in the condition below.
  long long v = s.empty() ? 0 : std::strtoll(s.c_str(), &end, 0);
  if (s.empty() || *end != '\0' || errno == ERANGE) {
    ctx.error(what + ": expected a whole number, not '" + s + "'");
    return std::nullopt;
  }
  if (v < lo || v > hi) {
    ctx.error(what + ": " + s + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return std::nullopt;
  }
  return v;
}

std::optional<int64_t> fixedNumber(const YAML::Node& node, const std::string& what, BuildContext& ctx) {
  std::string s = scalarText(node);
  char* end = nullptr;
  double v = s.empty() ? 0 : std::strtod(s.c_str(), &end);
  // strtod also accepts 'inf' and 'nan' and returns infinity on overflow; isfinite refuses all of
  // these.
  if (s.empty() || *end != '\0' || !std::isfinite(v)) {
    ctx.error(what + ": expected a number, not '" + s + "'");
    return std::nullopt;
  }
  // 1.5 becomes 98304, and 0.1 gives 6553.6, stored as 6554. The range is tested while the value
  // is still a double, because casting one that does not fit is undefined.
  double scaled = std::nearbyint(v * 65536.0);
  if (scaled < INT32_MIN || scaled > INT32_MAX) {
    ctx.error(what + ": " + s + " outside the 16.16 range");
    return std::nullopt;
  }
  return static_cast<int64_t>(scaled);
}

Value convertField(const FieldRule& field, const YAML::Node& node, BuildContext& ctx) {
  Value v;
  v.encoding = field.encoding;
  const std::string& what = field.name;
  switch (field.encoding) {
    case Encoding::Byte:
    case Encoding::UnsignedByte:
    case Encoding::Short:
    case Encoding::UnsignedShort:
    case Encoding::Int:
      v.number = number(field, node, what, ctx).value_or(0);
      break;
    case Encoding::BooleanByte:
    case Encoding::PackedBoolean: {
      bool b = false;
      // On failure b stays false, so the stored number is 0.
      if (!node.IsScalar() || !YAML::convert<bool>::decode(node, b)) ctx.error(what + ": expected true or false");
      v.number = b ? 1 : 0;
      break;
    }
    case Encoding::String:
      v.text = text(node, what, ctx).value_or("");
      break;
    case Encoding::Reference:
      if (!node.IsScalar() || node.Scalar().empty()) {
        ctx.error(what + ": expected the name of an object");
      } else {
        // Only the target's name is kept; it is not checked here that such an object exists.
        v.text = node.Scalar();
      }
      break;
    case Encoding::ByteArray:
    case Encoding::ShortArray:
    case Encoding::IntArray:
      if (sequence(node, what, ctx)) {
        for (size_t i = 0; i < node.size(); ++i) {
          // A refused element still takes its place as 0, so later elements keep their positions.
          // Its error carries the index, as in 'name[2]'.
          v.numbers.push_back(number(field, node[i], what + "[" + std::to_string(i) + "]", ctx).value_or(0));
        }
      }
      break;
    case Encoding::StringArray:
      if (sequence(node, what, ctx)) {
        for (size_t i = 0; i < node.size(); ++i) {
          v.texts.push_back(text(node[i], what + "[" + std::to_string(i) + "]", ctx).value_or(""));
        }
      }
      break;
    case Encoding::ReferenceList:
      if (sequence(node, what, ctx)) {
        for (size_t i = 0; i < node.size(); ++i) {
          if (!node[i].IsScalar() || node[i].Scalar().empty()) {
            ctx.error(what + "[" + std::to_string(i) + "]: expected the name of an object");
          } else {
            // Unlike the arrays above, a refused entry is left out, so the list can end up shorter
            // than its source.
            v.texts.push_back(node[i].Scalar());
          }
        }
      }
      break;
  }
  return v;
}

void buildFields(const ClassSchema& schema, const YAML::Node& source, Record& record, BuildContext& ctx) {
  // These two keys are accepted in every source without a rule of their own.
  std::set<std::string> known = {"class", "index"};
  for (const FieldRule& field : schema.fields) {
    known.insert(field.name);
    const YAML::Node given = source[field.name];
    // Only an absent key falls back to the default. A key written without a value is a defined
    // null node and goes through conversion like any other.
    if (!given && !field.defaultValue) {
      ctx.error("missing field '" + field.name + "'");
      continue;
    }
    Value v = convertField(field, given ? given : YAML::Load(*field.defaultValue), ctx);
    // The texts must be copied before the value is moved into the record below.
    if (field.localized) {
      if (field.encoding == Encoding::String) record.localized.push_back(v.text);
      if (field.encoding == Encoding::StringArray) record.localized.insert(record.localized.end(), v.texts.begin(), v.texts.end());
    }
    record.fields.push_back({field.name, std::move(v)});
  }
  // Runs after the loop above, once `known` holds every field name, including those reported as
  // missing.
  for (const auto& entry : source) {
    std::string key = entry.first.as<std::string>();
    if (!known.count(key)) ctx.error("unknown field '" + key + "' for class " + schema.name);
  }
}

const Value& fieldOf(const Record& record, const std::string& name) {
  // Static, so the returned reference stays valid when nothing matches. Otherwise the reference
  // points into the record and lasts only while its fields are left unchanged.
  static const Value NONE;
  for (const Field& f : record.fields) {
    if (f.name == name) return f.value;
  }
  return NONE;
}

// Names and ids must both be unique. The check comes before the insertion, so a throw leaves the
// schema as it was; a successful add may move the stored classes and invalidate pointers obtained
// from find.
void Schema::add(ClassSchema schema) {
  for (const ClassSchema& c : classes_) {
    if (c.name == schema.name || c.id == schema.id) {
      throw std::invalid_argument("class " + schema.name + " (" + std::to_string(schema.id) + ") clashes with " +
                                  c.name + " (" + std::to_string(c.id) + ")");
    }
  }
  classes_.push_back(std::move(schema));
}

const TableObject* TableView::find(const std::string& name) const {
  for (const TableObject& o : objects) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// Keeps table order and skips objects without a schema. The pointers refer into `objects`, so they
// last only while that vector is not changed.
std::vector<const TableObject*> TableView::ofClass(const std::string& className) const {
  std::vector<const TableObject*> found;
  for (const TableObject& o : objects) {
    if (o.schema && o.schema->name == className) found.push_back(&o);
  }
  return found;
}

const ClassSchema* Schema::find(const std::string& name) const {
  for (const ClassSchema& c : classes_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace contentc
