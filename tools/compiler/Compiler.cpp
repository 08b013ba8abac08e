#include "tools/compiler/Compiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "tools/compiler/StreamWriter.h"

namespace contentc {

namespace {

struct Built {
  std::string name;
  std::string where;
  const ClassSchema* schema = nullptr;
  Record record;
  std::optional<int64_t> pin;
};

bool isAssetName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c < 0x21 || c > 0x7E || c == '/' || c == '\\') return false;
  }
  return true;
}

bool isLanguageCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 3) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

const FieldRule* ruleOf(const ClassSchema& schema, const std::string& field) {
  for (const FieldRule& f : schema.fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

// Whether a target of class `name` fits a field that wants `wanted` ("" any, "A|B" either).
bool classAllowed(const std::string& wanted, const std::string& name) {
  if (wanted.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t bar = wanted.find('|', start);
    if (wanted.compare(start, bar == std::string::npos ? std::string::npos : bar - start, name) == 0) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// The names an object's fields refer to.
std::vector<std::string> targetsOf(const Record& record) {
  std::vector<std::string> names;
  for (const Field& f : record.fields) {
    if (f.value.encoding == Encoding::Reference) names.push_back(f.value.text);
    if (f.value.encoding == Encoding::ReferenceList) names.insert(names.end(), f.value.texts.begin(), f.value.texts.end());
  }
  return names;
}

void buildRecord(const ClassSchema& schema, const YAML::Node& node, Record& record, BuildContext& ctx) {
  try {
    if (schema.build) {
      schema.build(schema, node, record, ctx);
    } else {
      buildFields(schema, node, record, ctx);
    }
  } catch (const YAML::Exception& e) {
    ctx.error(e.msg);
  }
}

void writeField(const Value& v, const std::map<std::string, int32_t>& indexOf, DatumTableWriter& table) {
  StreamWriter& w = table.fields();
  switch (v.encoding) {
    case Encoding::Byte: w.writeByte(v.number); break;
    case Encoding::UnsignedByte: w.writeUnsignedByte(v.number); break;
    case Encoding::Short: w.writeShort(v.number); break;
    case Encoding::UnsignedShort: w.writeUnsignedShort(v.number); break;
    case Encoding::Int: w.writeInt(v.number); break;
    case Encoding::BooleanByte: w.writeBooleanByte(v.number != 0); break;
    case Encoding::PackedBoolean: table.writeBoolean(v.number != 0); break;
    case Encoding::String: w.writeUTF(v.text); break;
    case Encoding::ByteArray: w.writeByteArray(v.numbers); break;
    case Encoding::ShortArray: w.writeShortArray(v.numbers); break;
    case Encoding::IntArray: w.writeIntArray(v.numbers); break;
    case Encoding::StringArray: w.writeStringArray(v.texts); break;
    case Encoding::Reference: table.writeReference(indexOf.at(v.text)); break;
    case Encoding::ReferenceList:
      if (v.texts.size() > static_cast<size_t>(MAX_COUNT)) throw WriteError("too many references");
      w.writeShort(static_cast<int64_t>(v.texts.size()));
      for (const std::string& t : v.texts) table.writeReference(indexOf.at(t));
      break;
  }
}

Json manifestValue(const Value& v, const std::map<std::string, int32_t>& indexOf) {
  switch (v.encoding) {
    case Encoding::BooleanByte:
    case Encoding::PackedBoolean: return Json(v.number != 0);
    case Encoding::String: return Json(v.text);
    case Encoding::ByteArray:
    case Encoding::ShortArray:
    case Encoding::IntArray: return Json::numbers(v.numbers);
    case Encoding::StringArray: return Json::texts(v.texts);
    case Encoding::Reference: return Json(indexOf.at(v.text));
    case Encoding::ReferenceList: {
      std::vector<int64_t> indices;
      for (const std::string& t : v.texts) indices.push_back(indexOf.at(t));
      return Json::numbers(indices);
    }
    default: return Json(v.number);
  }
}

}  // namespace

std::optional<Output> compile(const Content& content, const Schema& schema, std::vector<std::string>& errors,
                              std::vector<std::string>* warnings) {
  const size_t before = errors.size();
  const Pack& pack = content.pack;
  for (const std::string* name : {&pack.resourceTable, &pack.keyTable}) {
    if (!isAssetName(*name)) errors.push_back("pack.yaml: '" + *name + "' is not a plain asset name");
  }
  if (!isLanguageCode(pack.baseLanguage)) {
    errors.push_back("pack.yaml: base_language '" + pack.baseLanguage + "' is not a language code");
  }

  // 1. Every object's record, by its schema.
  std::vector<Built> objects;
  std::map<std::string, size_t> byName;
  for (const SourceObject& o : content.objects) {
    BuildContext ctx(o.where + ": " + o.name, errors);
    auto [it, fresh] = byName.emplace(o.name, objects.size());
    if (!fresh) {
      ctx.error("defined twice (first at " + objects[it->second].where + ")");
      continue;
    }
    Built b{o.name, o.where, schema.find(o.className), {}, o.pin};
    if (!b.schema) {
      ctx.error("unknown class '" + o.className + "'");
    } else {
      buildRecord(*b.schema, o.node, b.record, ctx);
    }
    objects.push_back(std::move(b));
  }

  // 2. Singletons and references.
  std::map<const ClassSchema*, std::string> firstOfSingle;
  for (const Built& b : objects) {
    if (!b.schema) continue;
    BuildContext ctx(b.where + ": " + b.name, errors);
    if (b.schema->single) {
      auto [it, fresh] = firstOfSingle.emplace(b.schema, b.name);
      if (!fresh) ctx.error("a second " + b.schema->name + " (the first is " + it->second + "); there may be only one");
    }
    const size_t errorsBefore = ctx.errorCount();
    for (const Field& f : b.record.fields) {
      if (f.value.encoding != Encoding::Reference && f.value.encoding != Encoding::ReferenceList) continue;
      std::vector<std::string> names = f.value.encoding == Encoding::Reference ? std::vector<std::string>{f.value.text} : f.value.texts;
      const FieldRule* field = ruleOf(*b.schema, f.name);
      const std::string& targetClass = !f.targetClass.empty() ? f.targetClass : field ? field->targetClass : f.targetClass;
      for (const std::string& target : names) {
        auto found = byName.find(target);
        if (found == byName.end()) {
          ctx.error(f.name + ": no object is named '" + target + "'");
        } else if (objects[found->second].schema && !classAllowed(targetClass, objects[found->second].schema->name)) {
          std::string wanted = targetClass;
          for (char& c : wanted) {
            if (c == '|') c = '/';
          }
          ctx.error(f.name + ": '" + target + "' is a " + objects[found->second].schema->name + ", not a " + wanted);
        }
      }
    }
    if (b.schema->check && ctx.errorCount() == errorsBefore) {
      LookupFn lookup = [&](const std::string& name) {
        auto found = byName.find(name);
        if (found == byName.end()) return Referenced{};
        return Referenced{objects[found->second].schema, &objects[found->second].record};
      };
      b.schema->check(b.record, lookup, ctx);
    }
  }

  // The rules over several objects, once every record and reference stands.
  if (errors.size() == before) {
    TableView view;
    for (const Built& b : objects) view.objects.push_back({b.name, b.where, b.schema, &b.record, b.pin});
    for (const TableCheckFn& check : schema.tableChecks()) check(view, errors);
    if (warnings) {
      for (const TableCheckFn& check : schema.tableWarnings()) check(view, *warnings);
    }
  }

  // 3. Indices: pinned objects first, then the others, each after the objects it refers to, into
  // the lowest free slots; fillers take any slot still free below the highest.
  std::vector<int64_t> slots;  // index -> object, -1 free
  auto occupy = [&](int64_t index, size_t object) {
    if (static_cast<int64_t>(slots.size()) <= index) slots.resize(static_cast<size_t>(index) + 1, -1);
    slots[static_cast<size_t>(index)] = static_cast<int64_t>(object);
  };
  for (size_t i = 0; i < objects.size(); ++i) {
    const Built& b = objects[i];
    if (!b.pin) continue;
    if (*b.pin < static_cast<int64_t>(slots.size()) && slots[static_cast<size_t>(*b.pin)] >= 0) {
      errors.push_back(b.where + ": " + b.name + ": index " + std::to_string(*b.pin) + " is already taken by " +
                       objects[static_cast<size_t>(slots[static_cast<size_t>(*b.pin)])].name);
      continue;
    }
    occupy(*b.pin, i);
  }
  size_t cursor = 0;
  std::vector<int> state(objects.size(), 0);
  std::function<void(size_t)> place = [&](size_t i) {
    if (state[i] != 0) return;
    state[i] = 1;  // a reference cycle stops here: forward references are allowed
    for (const std::string& t : targetsOf(objects[i].record)) {
      auto found = byName.find(t);
      if (found != byName.end()) place(found->second);
    }
    if (!objects[i].pin) {
      while (cursor < slots.size() && slots[cursor] >= 0) ++cursor;
      occupy(static_cast<int64_t>(cursor), i);
    }
    state[i] = 2;
  };
  // What pinned objects refer to goes first, lowest pin first: a reader that looks into the
  // objects it refers to (a duel's recipe counts its decks' entries) finds them read already.
  std::vector<size_t> pinnedOrder;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].pin) pinnedOrder.push_back(i);
  }
  std::stable_sort(pinnedOrder.begin(), pinnedOrder.end(), [&](size_t a, size_t b) { return *objects[a].pin < *objects[b].pin; });
  for (size_t i : pinnedOrder) place(i);
  for (size_t i = 0; i < objects.size(); ++i) place(i);
  if (slots.size() > static_cast<size_t>(MAX_COUNT)) {
    errors.push_back("the resource table would hold " + std::to_string(slots.size()) + " objects; at most " +
                     std::to_string(MAX_COUNT));
  }
  Built filler;
  bool needFiller = false;
  for (int64_t s : slots) needFiller = needFiller || s < 0;
  if (needFiller) {
    BuildContext ctx("pack.yaml: filler", errors);
    const YAML::Node& node = pack.filler;
    if (!node || !node.IsMap() || !node["class"] || !node["class"].IsScalar() ||
        !(filler.schema = schema.find(node["class"].Scalar()))) {
      size_t gap = 0;
      while (slots[gap] >= 0) ++gap;
      ctx.error("index " + std::to_string(gap) + " is free and no filler object of a known class is given");
    } else {
      buildRecord(*filler.schema, node, filler.record, ctx);
      if (!targetsOf(filler.record).empty()) ctx.error("a filler may not refer to other objects");
    }
  }

  if (errors.size() > before) return std::nullopt;

  // 4. The resource table.
  std::map<std::string, int32_t> indexOf;
  for (size_t s = 0; s < slots.size(); ++s) {
    if (slots[s] >= 0) indexOf[objects[static_cast<size_t>(slots[s])].name] = static_cast<int32_t>(s);
  }
  std::vector<int32_t> ids;
  for (int64_t s : slots) ids.push_back(s >= 0 ? objects[static_cast<size_t>(s)].schema->id : filler.schema->id);
  Output out;
  Json manifest;
  manifest.set("resource_table", Json(pack.resourceTable));
  Json::Array manifestObjects;
  std::string index;
  std::vector<std::string> keys;
  std::set<std::string> keySet;
  auto addKey = [&](const std::string& k) {
    if (keySet.insert(k).second) keys.push_back(k);
  };
  for (const std::string& k : content.keys) addKey(k);
  try {
    DatumTableWriter table(ids);
    for (size_t s = 0; s < slots.size(); ++s) {
      const Built& b = slots[s] >= 0 ? objects[static_cast<size_t>(slots[s])] : filler;
      std::string name = slots[s] >= 0 ? b.name : "filler." + std::to_string(s);
      try {
        for (const Field& f : b.record.fields) writeField(f.value, indexOf, table);
      } catch (const WriteError& e) {
        errors.push_back(b.where + ": " + name + ": " + e.what());
      }
      Json entry;
      entry.set("index", Json(static_cast<int64_t>(s)));
      entry.set("name", Json(name));
      entry.set("class", Json(b.schema->name));
      entry.set("id", Json(b.schema->id));
      Json::Object values;
      for (const Field& f : b.record.fields) values.emplace_back(f.name, manifestValue(f.value, indexOf));
      entry.set("fields", Json(std::move(values)));
      entry.set("expected", b.record.expected.isNull() ? Json(Json::Object{}) : b.record.expected);
      manifestObjects.push_back(std::move(entry));
      index += std::to_string(s) + "\t" + name + "\t" + b.schema->name + "\n";
      for (const std::string& k : b.record.localized) addKey(k);
    }
    out.assets.emplace_back(pack.resourceTable, table.finish().bytes());
  } catch (const WriteError& e) {
    errors.push_back(pack.resourceTable + ": " + e.what());
  }
  manifest.set("objects", Json(std::move(manifestObjects)));

  // 5. Localisation: the key table, and one text table per translated language.
  for (const ProgramText& t : content.programTexts) {
    if (!keySet.count(t.text)) {
      errors.push_back(t.where + ": the program shows '" + t.text +
                       "' through the key table, which does not hold it (add it to text/keys.yaml)");
    }
  }
  Json text;
  text.set("base_language", Json(pack.baseLanguage));
  text.set("keys", Json::texts(keys));
  Json languages = Json(Json::Object{});
  for (const Translation& t : content.translations) {
    if (!isLanguageCode(t.language) || t.language == pack.baseLanguage) {
      errors.push_back(t.where + ": '" + t.language + "' is not a language code other than the base language");
      continue;
    }
    std::string tableName = pack.textTablePrefix + t.language;
    if (!isAssetName(tableName)) {
      errors.push_back(t.where + ": '" + tableName + "' is not a plain asset name");
      continue;
    }
    std::map<std::string, std::string> byKey;
    for (const auto& [k, v] : t.entries) {
      if (!keySet.count(k)) errors.push_back(t.where + ": '" + k + "' is not a text of the program");
      byKey[k] = v;
    }
    std::vector<std::string> texts;
    for (const std::string& k : keys) {
      texts.push_back(byKey.count(k) ? byKey[k] : "");
      // An address is the same in every language.
      if (warnings && texts.back().empty() && !k.empty() && k.rfind("https://", 0) != 0 && k.rfind("http://", 0) != 0) {
        warnings->push_back(t.where + ": '" + k + "' has no " + t.language + " text (the key is shown)");
      }
    }
    try {
      StreamWriter w;
      w.writeStringArray(texts);
      out.assets.emplace_back(tableName, w.bytes());
    } catch (const WriteError& e) {
      errors.push_back(t.where + ": " + e.what());
    }
    languages.set(t.language, Json::texts(texts));
  }
  try {
    StreamWriter w;
    w.writeStringArray(keys);
    out.assets.emplace_back(pack.keyTable, w.bytes());
  } catch (const WriteError& e) {
    errors.push_back(pack.keyTable + ": " + e.what());
  }
  text.set("languages", std::move(languages));
  manifest.set("text", std::move(text));

  Json files = Json(Json::Object{});
  for (const auto& [name, bytes] : out.assets) {
    Json f;
    f.set("bytes", Json(static_cast<int64_t>(bytes.size())));
    files.set(name, std::move(f));
  }
  manifest.set("files", std::move(files));
  if (errors.size() > before) return std::nullopt;
  out.manifest = manifest.dump();
  out.index = std::move(index);
  return out;
}

bool writeOutput(const Output& output, const std::string& assetFolder, const std::string& manifestPath,
                 const std::string& indexPath, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  auto put = [&](const fs::path& path, const void* data, size_t size) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
      file.close();
      if (!file) {
        errors.push_back(path.string() + ": cannot be written");
        fs::remove(temporary, ec);
        return false;
      }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
      errors.push_back(path.string() + ": " + ec.message());
      return false;
    }
    return true;
  };
  bool ok = true;
  for (const auto& [name, bytes] : output.assets) ok = put(fs::path(assetFolder) / name, bytes.data(), bytes.size()) && ok;
  if (!manifestPath.empty()) ok = put(manifestPath, output.manifest.data(), output.manifest.size()) && ok;
  if (!indexPath.empty()) ok = put(indexPath, output.index.data(), output.index.size()) && ok;
  return ok;
}

}  // namespace contentc
