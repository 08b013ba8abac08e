#include "tools/art/ArtBuild.h"

#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "framework/util/AssetLiterals.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/NameList.h"
#include "tools/art/SpriteTable.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/Json.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

namespace {

namespace fs = std::filesystem;
namespace lit = kivo_literals;
using contentc::Json;

std::string ascii(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += static_cast<char>(c);
  return out;
}

// The repertoire holds no surrogates, so each unit is one character.
std::string utf8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

std::string where(const std::string& file, const YAML::Node& node) {
  return "art/" + file + ":" + std::to_string(node.Mark().line + 1);
}

int number(const YAML::Node& node, int lo, int hi, const std::string& what) {
  int64_t v = 0;
  if (!node || !node.IsScalar() || !YAML::convert<int64_t>::decode(node, v) || v < lo || v > hi) {
    throw ArtError(what + ": a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + " is needed");
  }
  return static_cast<int>(v);
}

uint32_t colour(const YAML::Node& node, const std::string& what) {
  std::string s = node && node.IsScalar() ? node.Scalar() : "";
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    throw ArtError(what + ": a colour is #RRGGBB or #RRGGBBAA");
  }
  uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
  return s.size() == 7 ? (v << 8 | 0xFF) : v;
}

bool present(const YAML::Node& node) { return node.IsDefined() && !node.IsNull(); }

// The file's root; a null node when there is no such file.
YAML::Node loadFile(const std::string& folder, const std::string& name, std::vector<std::string>& errors) {
  fs::path p = fs::path(folder) / "art" / name;
  if (!fs::exists(p)) return YAML::Node();
  try {
    return YAML::LoadFile(p.string());
  } catch (const YAML::Exception& e) {
    errors.push_back("art/" + name + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    return YAML::Node();
  }
}

Json atlasJson(const AtlasRecord& a, const std::vector<std::string>& names) {
  Json j;
  j.set("name", Json(a.name));
  std::vector<int64_t> sizes, regions;
  for (auto [w, h] : a.pageSizes) sizes.insert(sizes.end(), {w, h});
  for (const Region& r : a.regions) regions.insert(regions.end(), {r.page, r.x, r.y, r.width, r.height});
  j.set("pageSizes", Json::numbers(sizes));
  j.set("regions", Json::numbers(regions));
  j.set("regionNames", Json::texts(names));
  return j;
}

// Every character of the content's texts, so that the fonts can draw them.
std::set<char16_t> contentCharacters(const std::string& folder) {
  std::set<char16_t> chars;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".yaml") continue;
    std::string rel = fs::relative(it->path(), folder).generic_string();
    if (rel.rfind("text/", 0) != 0 && rel.rfind("datums/", 0) != 0) continue;
    std::function<void(const YAML::Node&)> walk = [&](const YAML::Node& n) {
      if (n.IsScalar()) {
        for (char16_t c : contentc::utf16FromUtf8(n.Scalar())) chars.insert(c);
      } else if (n.IsSequence()) {
        for (const YAML::Node& e : n) walk(e);
      } else if (n.IsMap()) {
        for (const auto& kv : n) {
          walk(kv.first);
          walk(kv.second);
        }
      }
    };
    try {
      walk(YAML::LoadFile(it->path().string()));
    } catch (const YAML::Exception&) {
      // The content compiler reports what it cannot read.
    } catch (const contentc::WriteError&) {
      // The content compiler reports malformed text.
    }
  }
  return chars;
}

}  // namespace

bool buildArt(const std::string& folder, const std::string& fontFolder, ArtOutput& out, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  Json manifest;
  std::vector<AtlasRecord> atlases;
  Json::Array atlasManifest;

  // Atlases of images made from recipes.
  std::map<std::string, std::map<std::string, int>> regionOf;  // atlas -> region name -> index
  YAML::Node atlasSource = loadFile(folder, "atlases.yaml", errors);
  if (present(atlasSource) && !atlasSource.IsMap()) errors.push_back("art/atlases.yaml: expected atlas names mapped to image lists");
  if (present(atlasSource) && atlasSource.IsMap()) {
    for (const auto& entry : atlasSource) {
      std::string name = entry.first.as<std::string>();
      std::string at = where("atlases.yaml", entry.first) + ": atlas " + name;
      try {
        if (name == ascii(lit::FONT_ATLAS)) throw ArtError("the font atlas is made from fonts.yaml");
        if (!entry.second.IsSequence()) throw ArtError("expected a list of images");
        std::vector<Bitmap> images;
        std::vector<std::string> names;
        for (const YAML::Node& im : entry.second) {
          std::string what = im["name"] ? im["name"].as<std::string>() : "?";
          for (const auto& kv : im) {
            std::string k = kv.first.as<std::string>();
            if (!std::set<std::string>{"name", "size", "color", "circle", "border", "border_color"}.count(k)) {
              throw ArtError(what + ": unknown key '" + k + "'");
            }
          }
          if (!im["name"] || regionOf[name].count(what)) throw ArtError(what + ": every image needs a name of its own");
          YAML::Node size = im["size"];
          if (!size || !size.IsSequence() || size.size() != 2) throw ArtError(what + ": size is [width, height]");
          int w = number(size[0], 1, 4096, what + " width"), h = number(size[1], 1, 4096, what + " height");
          int border = im["border"] ? number(im["border"], 0, 64, what + " border") : 0;
          images.push_back(makeImage(w, h, colour(im["color"], what), im["circle"] && im["circle"].as<bool>(), border,
                                     border ? colour(im["border_color"], what + " border_color") : 0));
          regionOf[name][what] = static_cast<int>(names.size());
          names.push_back(what);
        }
        PackedAtlas packed = packAtlas(name, images, PackOptions{});
        for (size_t p = 0; p < packed.pages.size(); ++p) {
          out.assets.emplace_back(pageAssetName(name, static_cast<int>(p)), encodePng(packed.pages[p]));
        }
        atlasManifest.push_back(atlasJson(packed.record, names));
        atlases.push_back(std::move(packed.record));
      } catch (const ArtError& e) {
        errors.push_back(at + ": " + e.what());
      } catch (const YAML::Exception& e) {
        errors.push_back(at + ": " + e.msg);
      }
    }
  }

  // Fonts: each font's glyphs packed onto a page of its own of the font atlas.
  YAML::Node fontSource = loadFile(folder, "fonts.yaml", errors);
  std::vector<FontTableEntry> fonts;
  Json::Array fontManifest;
  AtlasRecord fontAtlas;
  fontAtlas.name = ascii(lit::FONT_ATLAS);
  std::vector<std::string> glyphNames;
  std::u16string baseRepertoire;
  for (char16_t c = 0x21; c <= 0x7E; ++c) baseRepertoire += c;
  for (char16_t c = 0xA1; c <= 0xFF; ++c) baseRepertoire += c;
  baseRepertoire += lit::WORD_CHARS;
  for (char16_t c : contentCharacters(folder)) {
    if (c > 0x20 && c != 0xA0 && (c < 0xD800 || c > 0xDFFF) && baseRepertoire.find(c) == std::u16string::npos) {
      baseRepertoire += c;
    }
  }
  if (present(fontSource)) {
    try {
      if (!fontSource.IsMap() || !fontSource["fonts"] || !fontSource["fonts"].IsSequence()) {
        throw ArtError("expected faces: {...} and fonts: [...]");
      }
      YAML::Node faces = fontSource["faces"];
      for (const YAML::Node& f : fontSource["fonts"]) {
        std::string name = f["name"] ? f["name"].as<std::string>() : "?";
        std::string at = where("fonts.yaml", f) + ": font " + name;
        try {
          for (const auto& kv : f) {
            std::string k = kv.first.as<std::string>();
            if (!std::set<std::string>{"name", "face", "size", "spacing", "antialias", "system"}.count(k)) {
              throw ArtError("unknown key '" + k + "'");
            }
          }
          FontTableEntry entry;
          Json j;
          j.set("name", Json(name));
          if (f["system"]) {
            YAML::Node v = f["system"];
            if (!v.IsSequence() || v.size() != 4) throw ArtError("system: four byte values");
            entry.system = true;
            for (size_t i = 0; i < 4; ++i) entry.systemValues[i] = number(v[i], -128, 127, "system value");
            j.set("kind", Json("system"));
            j.set("values", Json::numbers({entry.systemValues.begin(), entry.systemValues.end()}));
          } else {
            std::string face = f["face"] ? f["face"].as<std::string>() : "";
            if (!faces || !faces[face] || !faces[face].IsScalar()) throw ArtError("face '" + face + "' is not listed in faces");
            std::string file = faces[face].Scalar();
            if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
              throw ArtError("a face is a file name of the font folder");
            }
            FontSpec font{name, (fs::path(fontFolder) / file).string(), number(f["size"], 4, 200, "size"),
                          f["spacing"] ? number(f["spacing"], 0, 16, "spacing") : 0,
                          !f["antialias"] || f["antialias"].as<bool>(), baseRepertoire};
            BakedFont baked = bakeFont(font);
            PackOptions options;
            options.extrude = false;
            options.pageChannels = 2;
            options.maxPageSize = 4096;
            PackedAtlas packed = packAtlas(fontAtlas.name, baked.glyphs, options);
            if (packed.pages.size() != 1) throw ArtError("the glyphs do not fit on one page");
            int page = static_cast<int>(fontAtlas.pageSizes.size());
            int firstRegion = static_cast<int>(fontAtlas.regions.size());
            fontAtlas.pageSizes.push_back(packed.record.pageSizes[0]);
            out.assets.emplace_back(pageAssetName(fontAtlas.name, page), encodePng(packed.pages[0]));
            for (size_t g = 0; g < packed.record.regions.size(); ++g) {
              Region r = packed.record.regions[g];
              r.page = page;
              fontAtlas.regions.push_back(r);
              glyphNames.push_back(name + "." + std::to_string(g));
            }
            for (auto& glyph : baked.record.glyphs) glyph.second += firstRegion;
            entry.bitmap = baked.record;
            const FontRecord& r = entry.bitmap;
            j.set("kind", Json("bitmap"));
            j.set("ownChars", Json(utf8(r.ownChars)));
            j.set("lineHeight", Json(r.lineHeight));
            j.set("topOffset", Json(r.topOffset));
            j.set("lineGap", Json(r.lineGap));
            j.set("spacing", Json(r.spacing));
            j.set("spaceWidth", Json(r.spacing + r.spaceAdvance));
            j.set("antialias", Json(r.antialias));
            std::vector<int64_t> glyphs;
            for (auto [y, region] : r.glyphs) glyphs.insert(glyphs.end(), {y, region});
            j.set("glyphs", Json::numbers(glyphs));
          }
          fonts.push_back(std::move(entry));
          fontManifest.push_back(std::move(j));
        } catch (const ArtError& e) {
          errors.push_back(at + ": " + e.what());
        } catch (const YAML::Exception& e) {
          errors.push_back(at + ": " + e.msg);
        }
      }
    } catch (const ArtError& e) {
      errors.push_back(std::string("art/fonts.yaml: ") + e.what());
    }
  }
  if (!fonts.empty()) {
    atlasManifest.push_back(atlasJson(fontAtlas, glyphNames));
    atlases.push_back(fontAtlas);
  }

  // Sprites, on the sprite atlas.
  YAML::Node spriteSource = loadFile(folder, "sprites.yaml", errors);
  std::vector<Sprite> sprites;
  Json::Array spriteManifest;
  if (present(spriteSource) && !spriteSource.IsMap()) errors.push_back("art/sprites.yaml: expected sprite names mapped to sprites");
  if (present(spriteSource) && spriteSource.IsMap()) {
    const std::string spriteAtlas = ascii(lit::SPRITE_ATLAS);
    const AtlasRecord* atlas = nullptr;
    for (const AtlasRecord& a : atlases) {
      if (a.name == spriteAtlas) atlas = &a;
    }
    for (const auto& entry : spriteSource) {
      Sprite s;
      s.name = entry.first.as<std::string>();
      std::string at = where("sprites.yaml", entry.first) + ": sprite " + s.name;
      try {
        if (!atlas) throw ArtError("there is no atlas named " + spriteAtlas);
        for (const auto& kv : entry.second) {
          std::string k = kv.first.as<std::string>();
          if (!std::set<std::string>{"frames", "animations", "effect"}.count(k)) throw ArtError("unknown key '" + k + "'");
        }
        YAML::Node frames = entry.second["frames"];
        if (!frames || !frames.IsSequence()) throw ArtError("frames: a list of frames");
        for (const YAML::Node& f : frames) {
          std::string region = f["region"] ? f["region"].as<std::string>() : "";
          auto found = regionOf[spriteAtlas].find(region);
          if (found == regionOf[spriteAtlas].end()) throw ArtError("no image '" + region + "' in the sprite atlas");
          const Region& r = atlas->regions[static_cast<size_t>(found->second)];
          SpriteFrame fr{f["x"] ? number(f["x"], -16384, 16383, "x") : 0, f["y"] ? number(f["y"], -16384, 16383, "y") : 0,
                         found->second, r.width / 2, r.height / 2};
          if (YAML::Node a = f["anchor"]) {
            if (!a.IsSequence() || a.size() != 2) throw ArtError("anchor is [x, y]");
            fr.anchorX = number(a[0], -16384, 16383, "anchor x");
            fr.anchorY = number(a[1], -16384, 16383, "anchor y");
          }
          s.frames.push_back(fr);
        }
        if (YAML::Node anims = entry.second["animations"]) {
          for (const YAML::Node& a : anims) {
            s.animations.push_back({a["name"] ? a["name"].as<std::string>() : "anim" + std::to_string(s.animations.size()),
                                    number(a["first"], 0, 32767, "first"), number(a["last"], 0, 32767, "last"),
                                    number(a["loops"], -32768, 32767, "loops")});
          }
        }
        std::vector<std::string> faults = checkSprite(s, static_cast<int>(atlas->regions.size()));
        if (!faults.empty()) throw ArtError(faults.front());
        // The play screen waits for its effects to end.
        if (entry.second["effect"] && entry.second["effect"].as<bool>() &&
            (s.animations.empty() || s.animations[0].loops < 1)) {
          throw ArtError("an effect sprite needs animation 0 with a loop count of at least 1");
        }
        Json j;
        j.set("name", Json(s.name));
        std::vector<int64_t> fv, av;
        for (const SpriteFrame& f : s.frames) fv.insert(fv.end(), {f.x, f.y, f.region, f.anchorX, f.anchorY, 0});
        for (const SpriteAnimation& a : s.animations) av.insert(av.end(), {a.first, a.last, a.loops});
        j.set("frames", Json::numbers(fv));
        j.set("animations", Json::numbers(av));
        spriteManifest.push_back(std::move(j));
        sprites.push_back(std::move(s));
      } catch (const ArtError& e) {
        errors.push_back(at + ": " + e.what());
      } catch (const YAML::Exception& e) {
        errors.push_back(at + ": " + e.msg);
      }
    }
  }

  // Name lists.
  int64_t effectCount = 0;
  YAML::Node listSource = loadFile(folder, "lists.yaml", errors);
  Json lists = Json(Json::Object{});
  const std::pair<const char*, std::u16string_view> LISTS[] = {
      {"music", lit::MUSIC_LIST}, {"effects", lit::EFFECT_LIST}, {"pictures", lit::PICTURE_LIST}};
  if (present(listSource) && !listSource.IsMap()) errors.push_back("art/lists.yaml: expected list names mapped to items");
  if (present(listSource) && listSource.IsMap()) {
    for (const auto& entry : listSource) {
      std::string key = entry.first.as<std::string>();
      std::string at = where("lists.yaml", entry.first) + ": list " + key;
      try {
        std::u16string_view asset;
        for (const auto& [k, name] : LISTS) {
          if (key == k) asset = name;
        }
        if (asset.empty()) throw ArtError("not one of music, effects, pictures");
        std::vector<std::pair<std::string, std::string>> items;
        std::vector<std::string> flat;
        for (const YAML::Node& item : entry.second) {
          if (!item.IsSequence() || item.size() != 2) throw ArtError("each item is [file, key]");
          items.emplace_back(item[0].as<std::string>(), item[1].as<std::string>());
          flat.push_back(items.back().first);
          flat.push_back(items.back().second);
        }
        if (asset == lit::EFFECT_LIST) effectCount = static_cast<int64_t>(items.size());
        out.assets.emplace_back(ascii(asset), writeNameList(items));
        lists.set(ascii(asset), Json::texts(flat));
      } catch (const ArtError& e) {
        errors.push_back(at + ": " + e.what());
      } catch (const YAML::Exception& e) {
        errors.push_back(at + ": " + e.msg);
      }
    }
  }

  // The font manager's bundles must name fonts of the table that can draw; shapes and sounds name
  // sprites, fonts and effects that exist.
  std::vector<std::string> contentErrors;
  contentc::Content content = contentc::parseContent(contentc::readContentFolder(folder, contentErrors), contentErrors);
  const struct {
    const char* className;
    const char* field;
    const char* table;
    int64_t size;
  } INDEXED[] = {{"SpriteShape", "sprite", "sprites", static_cast<int64_t>(sprites.size())},
                 {"TextShape", "font", "fonts", static_cast<int64_t>(fonts.size())},
                 {"SoundEffect", "soundIndex", "sound effects", effectCount}};
  for (const contentc::SourceObject& o : content.objects) {
    for (const auto& x : INDEXED) {
      int64_t index = -1;
      if (o.className != x.className || !o.node[x.field] || !YAML::convert<int64_t>::decode(o.node[x.field], index)) continue;
      if (index < 0 || index >= x.size) {
        errors.push_back(o.where + ": " + o.name + ": " + x.field + " " + std::to_string(index) + " is not one of the " +
                         std::to_string(x.size) + " " + x.table);
      } else if (o.className == std::string("SpriteShape") && sprites[static_cast<size_t>(index)].frames.empty()) {
        errors.push_back(o.where + ": " + o.name + ": sprite " + std::to_string(index) + " has no frame to show");
      }
    }
  }
  for (const contentc::SourceObject& o : content.objects) {
    if (o.className != "FontManager" || !o.node["bundles"] || !o.node["bundles"].IsSequence()) continue;
    for (const YAML::Node& b : o.node["bundles"]) {
      if (!b["fonts"] || !b["fonts"].IsMap()) continue;
      for (const auto& kv : b["fonts"]) {
        int64_t index = -1;
        if (!YAML::convert<int64_t>::decode(kv.second, index)) continue;
        std::string id = kv.first.Scalar();
        if (index < 0 || static_cast<size_t>(index) >= fonts.size()) {
          errors.push_back(o.where + ": " + o.name + ": font " + id + " is table index " + std::to_string(index) +
                           " of " + std::to_string(fonts.size()) + " fonts");
        } else if (fonts[static_cast<size_t>(index)].system) {
          errors.push_back(o.where + ": " + o.name + ": font " + id + " is a system font, which draws nothing");
        }
      }
    }
  }

  if (errors.size() > before) return false;
  try {
    if (!atlases.empty()) out.assets.emplace_back(ascii(lit::ATLAS_TABLE), writeAtlasFile(atlases));
    if (!fonts.empty()) out.assets.emplace_back(ascii(lit::FONT_TABLE), writeFontTable(fonts, fontAtlas));
    if (!sprites.empty()) {
      const AtlasRecord* atlas = nullptr;
      for (const AtlasRecord& a : atlases) {
        if (a.name == ascii(lit::SPRITE_ATLAS)) atlas = &a;
      }
      out.assets.emplace_back(ascii(lit::SPRITE_TABLE), writeSpriteFile(sprites, static_cast<int>(atlas->regions.size())));
    }
  } catch (const ArtError& e) {
    errors.push_back(e.what());
    return false;
  }
  manifest.set("atlases", Json(std::move(atlasManifest)));
  manifest.set("fonts", Json(std::move(fontManifest)));
  manifest.set("sprites", Json(std::move(spriteManifest)));
  manifest.set("lists", std::move(lists));
  Json files = Json(Json::Object{});
  for (const auto& [name, bytes] : out.assets) files.set(name, Json(static_cast<int64_t>(bytes.size())));
  manifest.set("files", std::move(files));
  out.manifest = manifest.dump();
  return true;
}

}  // namespace art
