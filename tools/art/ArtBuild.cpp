/*
 * Turns the YAML sources of a content folder's art directory into asset files: atlas pages, fonts,
 * sprites, pictures and name lists, with a JSON manifest of them all. The stages run in a fixed
 * order because each looks up what earlier ones left: sprites find regions by image name, lists
 * name pictures and atlas pages, and the checks of the content's records need the final counts. A
 * bad entry adds a message and the work goes on, so one run can report many problems. The tables
 * and the manifest are written only when no message was added.
 */
#include "tools/art/ArtBuild.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <set>

#include "framework/util/AssetLiterals.h"
#include "tools/art/AtlasPacker.h"
#include "tools/art/FontBaker.h"
#include "tools/art/NameList.h"
#include "tools/art/SpriteTable.h"
#include "tools/art/SvgRender.h"
#include "tools/compiler/Compiler.h"
#include "tools/compiler/Json.h"
#include "tools/compiler/StreamWriter.h"

namespace art {

namespace {

namespace fs = std::filesystem;
namespace lit = kivo_literals;
using contentc::Json;

// Keeps the low byte of each unit, so it is exact only for units below 0x80. It is used on the
// asset names of kivo_literals.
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
      // Three bytes hold 4 + 6 + 6 bits: U+20AC becomes E2 82 AC. The two-byte form above holds 5
      // + 6, so U+00E9 becomes C3 A9.
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

std::string where(const std::string& file, const YAML::Node& node) {
  // The parser counts lines from 0, people from 1.
  return "art/" + file + ":" + std::to_string(node.Mark().line + 1);
}

// Decodes into 64 bits first, so a number too large for int fails the range check instead of
// wrapping. A missing node, a list or a fraction ends in the same message, which names the allowed
// range.
int number(const YAML::Node& node, int lo, int hi, const std::string& what) {
  int64_t v = 0;
  if (!node || !node.IsScalar() || !YAML::convert<int64_t>::decode(node, v) || v < lo || v > hi) {
    throw ArtError(what + ": a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + " is needed");
  }
  return static_cast<int>(v);
}

uint32_t colour(const YAML::Node& node, const std::string& what) {
  std::string s = node && node.IsScalar() ? node.Scalar() : "";
  // The digits are checked before std::stoul sees them, because it would stop quietly at the first
  // stray character and take the rest as read.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    throw ArtError(what + ": a colour is #RRGGBB or #RRGGBBAA");
  }
  uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
  // The result is always laid out as RRGGBBAA; without an alpha the colour is opaque, so #102030
  // becomes 0x102030FF.
  return s.size() == 7 ? (v << 8 | 0xFF) : v;
}

// False for a missing key, for an empty file and for the null node loadFile returns, so a stage
// whose source is absent or unreadable is passed over.
bool present(const YAML::Node& node) { return node.IsDefined() && !node.IsNull(); }

// The file's root; a null node when there is no such file.
YAML::Node loadFile(const std::string& folder, const std::string& name, std::vector<std::string>& errors) {
  fs::path p = fs::path(folder) / "art" / name;
  if (!fs::exists(p)) return YAML::Node();
  try {
    return YAML::LoadFile(p.string());
  } catch (const YAML::Exception& e) {
    // A file that does not parse is reported here and then treated as absent, which lets the other
    // sources still be checked.
    errors.push_back("art/" + name + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    return YAML::Node();
  }
}

// Writes flat number lists: two numbers a page, five a region. The names run parallel to the
// regions, so the name at position 3 belongs to the numbers from 15 to 19.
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
  // With an error code a missing folder ends the loop at once instead of throwing, and the
  // characters are then just those of the base repertoire.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".yaml") continue;
    std::string rel = fs::relative(it->path(), folder).generic_string();
    // Only these two subfolders hold text that is drawn; rfind with position 0 is a test for a
    // prefix.
    if (rel.rfind("text/", 0) != 0 && rel.rfind("datums/", 0) != 0) continue;
    // A std::function, because the lambda has to call itself by name for nested lists and maps.
    std::function<void(const YAML::Node&)> walk = [&](const YAML::Node& n) {
      if (n.IsScalar()) {
        // A character above U+FFFF arrives here as two surrogate units; buildArtReading drops
        // those when it fills the repertoire.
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

// The regions and sprites the program uses by number, and what it needs of them.
constexpr int MAIN_REGIONS = 24;          // regions 0..23 are looked up
constexpr int HAND_BAR_REGION = 2;        // tiled every HAND_BAR_TILE pixels
constexpr int HAND_BAR_TILE = 858;
constexpr int SPRITES_USED = 32;          // sprites 0..31 are looked up
constexpr int ARROW_SPRITE = 28, ARROW_FRAMES = 6;
constexpr int CELL_SPRITE = 29;
constexpr int FRAME_SPRITES[] = {30, 31};  // frame 0 plain, frame 1 selected
// checkUsedSprites demands `effect: true` of these, which in turn makes the sprite stage demand a
// finite animation.
constexpr int EFFECT_SPRITES[] = {17, 18, 21, 22, 23, 24, 25};
constexpr int FONT_IDS_USED = 10;        // the screens' font ids 0..9
constexpr int PICTURES_USED = 24;         // items 21 (menu), 22 (logo), 23 (loading)
constexpr int STRIP_WIDTH = 2048;         // every map strip but the last
constexpr int MAX_PICTURE_SIDE = 2048;    // the largest texture every GL takes
constexpr int ROW_SPACING = 128;          // the field's rows are this far apart

// An `index:` written beside an item says where the program expects it; it must be where it is.
void pinnedPosition(const YAML::Node& item, int position, const std::string& what) {
  // Items without an `index:` pass unchecked. The key never moves an item; it only turns a shifted
  // list into an error at the first pinned item that is out of place, instead of a wrong picture
  // on the screen.
  if (YAML::Node i = item["index"]) {
    int pinned = number(i, 0, 32767, what + " index");
    if (pinned != position) {
      throw ArtError(what + ": index " + std::to_string(pinned) + " but it is item " + std::to_string(position));
    }
  }
}

// An image from its recipe: `svg` (a file of art/svg/, its `{{name}}`s filled from `vars`) or a
// solid `color` with an optional `circle` and `border`; both need `size`.
Bitmap imageFromRecipe(const YAML::Node& im, const std::string& folder, const std::string& what,
                       const std::set<std::string>& extraKeys) {
  // Unknown keys are errors, so a misspelt optional key cannot be ignored in silence. Atlas images
  // may add `index` through extraKeys; pictures pass an empty set, so there the same key is
  // refused.
  for (const auto& kv : im) {
    std::string k = kv.first.as<std::string>();
    if (!std::set<std::string>{"name", "size", "color", "circle", "border", "border_color", "svg", "vars"}.count(k) &&
        !extraKeys.count(k)) {
      throw ArtError(what + ": unknown key '" + k + "'");
    }
  }
  YAML::Node size = im["size"];
  if (!size || !size.IsSequence() || size.size() != 2) throw ArtError(what + ": size is [width, height]");
  int w = number(size[0], 1, 4096, what + " width"), h = number(size[1], 1, 4096, what + " height");
  if (YAML::Node svg = im["svg"]) {
    std::string file = svg.IsScalar() ? svg.Scalar() : "";
    // Without '/' and ".." the name can only mean a file directly inside art/svg/.
    if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
      throw ArtError(what + ": svg is a file name of art/svg/");
    }
    std::ifstream in(fs::path(folder) / "art" / "svg" / file, std::ios::binary);
    if (!in) throw ArtError(what + ": no file art/svg/" + file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> vars;
    if (YAML::Node v = im["vars"]) {
      if (!v.IsMap()) throw ArtError(what + ": vars maps names to texts");
      for (const auto& kv : v) vars[kv.first.as<std::string>()] = kv.second.as<std::string>();
    }
    try {
      // The placeholders are filled before the SVG is parsed, so a variable may stand for any
      // piece of its text. This branch returns here; color, circle and border take no part in it.
      return renderSvg(fillTemplate(text, vars), w, h);
    } catch (const ArtError& e) {
      // The inner message knows nothing of the file, so it is thrown again with the image and the
      // SVG named.
      throw ArtError(what + ": art/svg/" + file + ": " + e.what());
    }
  }
  // A border colour is read, and so required, only when the border is wider than 0.
  int border = im["border"] ? number(im["border"], 0, 64, what + " border") : 0;
  return makeImage(w, h, colour(im["color"], what), im["circle"] && im["circle"].as<bool>(), border,
                   border ? colour(im["border_color"], what + " border_color") : 0);
}

// Runs before packing, while image numbers and region numbers are the same thing. The count is
// checked first because the second check indexes the list. A hand bar narrower than the tiling
// step would leave gaps between its tiles.
void checkMainAtlas(const std::vector<Bitmap>& images, const std::vector<std::string>& names) {
  if (images.size() < static_cast<size_t>(MAIN_REGIONS)) {
    throw ArtError(std::to_string(images.size()) + " images; the screens use regions 0.." + std::to_string(MAIN_REGIONS - 1));
  }
  if (images[HAND_BAR_REGION].width < HAND_BAR_TILE) {
    throw ArtError(names[HAND_BAR_REGION] + ": the hand bar (region " + std::to_string(HAND_BAR_REGION) + ") is " +
                   std::to_string(images[HAND_BAR_REGION].width) + " wide; it is tiled every " +
                   std::to_string(HAND_BAR_TILE) + " pixels");
  }
}

// The sprites the play screen uses by number: its effects end, the arrows have a frame per
// direction, the cell and the card frames their frames.
void checkUsedSprites(const std::vector<Sprite>& sprites, const std::vector<bool>& effects, std::vector<std::string>& errors) {
  if (sprites.size() < static_cast<size_t>(SPRITES_USED)) {
    errors.push_back("art/sprites.yaml: " + std::to_string(sprites.size()) + " sprites; the play screen uses sprites 0.." +
                     std::to_string(SPRITES_USED - 1));
    // Everything below indexes sprites up to 31 directly, so a short list must stop here.
    return;
  }
  // Asks for a minimum; extra frames are accepted.
  auto need = [&](int index, size_t frames, const char* what) {
    if (sprites[static_cast<size_t>(index)].frames.size() < frames) {
      errors.push_back("art/sprites.yaml: sprite " + std::to_string(index) + " (" + sprites[static_cast<size_t>(index)].name +
                       ") is " + what + " and needs " + std::to_string(frames) + " frames");
    }
  };
  need(ARROW_SPRITE, ARROW_FRAMES, "the arrows, one frame per direction,");
  need(CELL_SPRITE, 1, "the board cell");
  for (int f : FRAME_SPRITES) need(f, 2, "a card frame (plain and selected)");
  for (int e : EFFECT_SPRITES) {
    const Sprite& s = sprites[static_cast<size_t>(e)];
    // The flags run parallel to the sprites, one for each accepted sprite in the same order.
    if (!effects[static_cast<size_t>(e)]) {
      errors.push_back("art/sprites.yaml: sprite " + std::to_string(e) + " (" + s.name +
                       ") is shown as an effect the play screen waits for; mark it effect: true");
    }
  }
}

}  // namespace

namespace {

// buildArt's work; `reading` names the source being looked at, for a YAML exception that
// escapes the checks (a node of an unexpected kind subscripted or converted).
bool buildArtReading(const std::string& folder, const std::string& fontFolder, ArtOutput& out,
                     std::vector<std::string>& errors, Scope scope, std::vector<std::string>* warnings, Canvas canvas,
                     std::string& reading) {
  // Stands in when the caller wants no warnings, so the code below can add them without asking.
  std::vector<std::string> ignored;
  std::vector<std::string>& warned = warnings ? *warnings : ignored;
  // Checks of what the screens need apply only in game scope; checks that references lead
  // somewhere apply in either scope.
  const bool game = scope == Scope::Game;
  // The caller's list may already hold messages, so success is judged by whether it grew, not by
  // whether it is empty.
  const size_t before = errors.size();
  Json manifest;
  std::vector<AtlasRecord> atlases;
  Json::Array atlasManifest;

  // Atlases of images made from recipes.
  std::map<std::string, std::map<std::string, int>> regionOf;  // atlas -> region name -> index
  reading = "art/atlases.yaml";
  YAML::Node atlasSource = loadFile(folder, "atlases.yaml", errors);
  if (present(atlasSource) && !atlasSource.IsMap()) errors.push_back("art/atlases.yaml: expected atlas names mapped to image lists");
  if (present(atlasSource) && atlasSource.IsMap()) {
    for (const auto& entry : atlasSource) {
      std::string name = entry.first.as<std::string>();
      std::string at = where("atlases.yaml", entry.first) + ": atlas " + name;
      try {
        // The name is reserved, because the fonts below build an atlas of that name and two
        // records could not be told apart.
        if (name == ascii(lit::FONT_ATLAS)) throw ArtError("the font atlas is made from fonts.yaml");
        if (!entry.second.IsSequence()) throw ArtError("expected a list of images");
        std::vector<Bitmap> images;
        std::vector<std::string> names;
        for (const YAML::Node& im : entry.second) {
          std::string what = im["name"] ? im["name"].as<std::string>() : "?";
          // A name must be unique within its atlas, since sprites refer to images by name.
          if (!im["name"] || regionOf[name].count(what)) throw ArtError(what + ": every image needs a name of its own");
          pinnedPosition(im, static_cast<int>(names.size()), what);
          images.push_back(imageFromRecipe(im, folder, what, {"index"}));
          // The position in the recipe list is taken as the region's index. Sprites later index
          // atlas->regions with it, which relies on packAtlas keeping the order of the images.
          regionOf[name][what] = static_cast<int>(names.size());
          names.push_back(what);
        }
        if (game && name == ascii(lit::MAIN_ATLAS)) checkMainAtlas(images, names);
        PackedAtlas packed = packAtlas(name, images, PackOptions{});
        for (size_t p = 0; p < packed.pages.size(); ++p) {
          out.assets.emplace_back(pageAssetName(name, static_cast<int>(p)), encodePng(packed.pages[p]));
        }
        // The JSON is made first, because the next line moves the record away.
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
  reading = "art/fonts.yaml";
  YAML::Node fontSource = loadFile(folder, "fonts.yaml", errors);
  std::vector<FontTableEntry> fonts;
  Json::Array fontManifest;
  AtlasRecord fontAtlas;
  fontAtlas.name = ascii(lit::FONT_ATLAS);
  std::vector<std::string> glyphNames;
  std::u16string baseRepertoire;
  // Starts after the space and, in the next loop, after the no-break space: neither has anything
  // to draw, and the font record carries the width of a space separately.
  for (char16_t c = 0x21; c <= 0x7E; ++c) baseRepertoire += c;
  for (char16_t c = 0xA1; c <= 0xFF; ++c) baseRepertoire += c;
  baseRepertoire += lit::WORD_CHARS;
  for (char16_t c : contentCharacters(folder)) {
    // Leaves out control characters and spaces, surrogates, which are no characters by themselves,
    // and whatever the repertoire already has, so that no glyph is baked twice.
    if (c > 0x20 && c != 0xA0 && (c < 0xD800 || c > 0xDFFF) && baseRepertoire.find(c) == std::u16string::npos) {
      baseRepertoire += c;
    }
  }
  if (present(fontSource)) {
    try {
      if (!fontSource.IsMap() || !fontSource["fonts"] || !fontSource["fonts"].IsSequence()) {
        throw ArtError("expected faces: {...} and fonts: [...]");
      }
      // May be missing when every font is a system font; a bitmap font checks for it before
      // looking up its face.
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
            // A system font has these values instead of glyphs. It takes a place in the font
            // table, but a bundle that points to it is refused further down.
            entry.system = true;
            for (size_t i = 0; i < 4; ++i) entry.systemValues[i] = number(v[i], -128, 127, "system value");
            j.set("kind", Json("system"));
            j.set("values", Json::numbers({entry.systemValues.begin(), entry.systemValues.end()}));
          } else {
            std::string face = f["face"] ? f["face"].as<std::string>() : "";
            if (!faces || !faces[face] || !faces[face].IsScalar()) throw ArtError("face '" + face + "' is not listed in faces");
            std::string file = faces[face].Scalar();
            // The file must lie directly in the font folder, for the same reason as the SVG names.
            if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
              throw ArtError("a face is a file name of the font folder");
            }
            // Spacing defaults to 0 and antialiasing to on. Every font gets the whole repertoire,
            // so any text of the content can be drawn in any bitmap font whose face has the
            // characters.
            FontRecipe font{name, (fs::path(fontFolder) / file).string(), number(f["size"], 4, 200, "size"),
                          f["spacing"] ? number(f["spacing"], 0, 16, "spacing") : 0,
                          !f["antialias"] || f["antialias"].as<bool>(), baseRepertoire};
            BakedFont baked = bakeFont(font);
            PackOptions options;
            options.extrude = false;
            options.pageChannels = 2;
            options.maxPageSize = 4096;
            PackedAtlas packed = packAtlas(fontAtlas.name, baked.glyphs, options);
            // One page is required because all regions of this font are given the same page number
            // below.
            if (packed.pages.size() != 1) throw ArtError("the glyphs do not fit on one page");
            // Both offsets are read before this font adds anything; they turn the numbers of its
            // own packing into numbers of the shared font atlas.
            int page = static_cast<int>(fontAtlas.pageSizes.size());
            int firstRegion = static_cast<int>(fontAtlas.regions.size());
            fontAtlas.pageSizes.push_back(packed.record.pageSizes[0]);
            out.assets.emplace_back(pageAssetName(fontAtlas.name, page), encodePng(packed.pages[0]));
            for (size_t g = 0; g < packed.record.regions.size(); ++g) {
              Region r = packed.record.regions[g];
              // Packed on its own, the font counts its page from 0; the third bitmap font's
              // regions must say 2.
              r.page = page;
              fontAtlas.regions.push_back(r);
              glyphNames.push_back(name + "." + std::to_string(g));
            }
            // Glyphs refer to regions by number, so they move along with them: if earlier fonts
            // hold 200 regions, this font's region 5 becomes 205. It must happen before the record
            // is copied into the entry and the manifest.
            for (auto& glyph : baked.record.glyphs) glyph.second += firstRegion;
            entry.bitmap = baked.record;
            const FontRecord& r = entry.bitmap;
            j.set("kind", Json("bitmap"));
            j.set("ownChars", Json(utf8(r.ownChars)));
            j.set("lineHeight", Json(r.lineHeight));
            j.set("topOffset", Json(r.topOffset));
            j.set("lineGap", Json(r.lineGap));
            j.set("spacing", Json(r.spacing));
            // The width a space takes is the sum of both: spacing 1 and an advance of 6 give 7.
            j.set("spaceWidth", Json(r.spacing + r.spaceAdvance));
            j.set("antialias", Json(r.antialias));
            std::vector<int64_t> glyphs;
            for (auto [y, region] : r.glyphs) glyphs.insert(glyphs.end(), {y, region});
            j.set("glyphs", Json::numbers(glyphs));
          }
          // The place in this list is the table index by which bundles and text shapes name the
          // font.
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
  // Added once all fonts are in, because the record grows with each of them.
  if (!fonts.empty()) {
    atlasManifest.push_back(atlasJson(fontAtlas, glyphNames));
    atlases.push_back(fontAtlas);
  }

  // Sprites, on the sprite atlas.
  reading = "art/sprites.yaml";
  YAML::Node spriteSource = loadFile(folder, "sprites.yaml", errors);
  std::vector<Sprite> sprites;
  std::vector<bool> spriteIsEffect;
  Json::Array spriteManifest;
  const size_t errorsBeforeSprites = errors.size();
  if (present(spriteSource) && !spriteSource.IsMap()) errors.push_back("art/sprites.yaml: expected sprite names mapped to sprites");
  if (present(spriteSource) && spriteSource.IsMap()) {
    const std::string spriteAtlas = ascii(lit::SPRITE_ATLAS);
    // Pointing into the vector works because no atlas is added after this point; a later push_back
    // could move the records. It stays null without a sprite atlas, and each sprite then reports
    // that.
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
          if (!std::set<std::string>{"frames", "animations", "effect", "index"}.count(k)) throw ArtError("unknown key '" + k + "'");
        }
        // The position counts accepted sprites, and it is the number by which cards and shapes
        // refer to them.
        pinnedPosition(entry.second, static_cast<int>(sprites.size()), s.name);
        YAML::Node frames = entry.second["frames"];
        if (!frames || !frames.IsSequence()) throw ArtError("frames: a list of frames");
        for (const YAML::Node& f : frames) {
          std::string region = f["region"] ? f["region"].as<std::string>() : "";
          auto found = regionOf[spriteAtlas].find(region);
          if (found == regionOf[spriteAtlas].end()) throw ArtError("no image '" + region + "' in the sprite atlas");
          const Region& r = atlas->regions[static_cast<size_t>(found->second)];
          // Without an anchor the frame is anchored at the middle of its region, rounded down: a
          // region 65 wide gives 32. The offset x, y defaults to 0.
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
        // Only the first fault is passed on, which keeps to one message per sprite.
        std::vector<std::string> faults = checkSprite(s, static_cast<int>(atlas->regions.size()));
        if (!faults.empty()) throw ArtError(faults.front());
        // The play screen waits for its effects to end.
        const bool effect = entry.second["effect"] && entry.second["effect"].as<bool>();
        // With a count below 1 the animation would not be known to end after a set number of
        // loops. An effect without animations is refused too.
        if (effect && (s.animations.empty() || s.animations[0].loops < 1)) {
          throw ArtError("an effect sprite needs animation 0 with a loop count of at least 1");
        }
        Json j;
        j.set("name", Json(s.name));
        std::vector<int64_t> fv, av;
        // Flat rows again: six numbers a frame, the last a fixed 0, and three an animation.
        for (const SpriteFrame& f : s.frames) fv.insert(fv.end(), {f.x, f.y, f.region, f.anchorX, f.anchorY, 0});
        for (const SpriteAnimation& a : s.animations) av.insert(av.end(), {a.first, a.last, a.loops});
        j.set("frames", Json::numbers(fv));
        j.set("animations", Json::numbers(av));
        // The manifest, the sprites and the flags are extended together and only after every
        // check, so one index fits all three.
        spriteManifest.push_back(std::move(j));
        sprites.push_back(std::move(s));
        spriteIsEffect.push_back(effect);
      } catch (const ArtError& e) {
        errors.push_back(at + ": " + e.what());
      } catch (const YAML::Exception& e) {
        errors.push_back(at + ": " + e.msg);
      }
    }
  }

  // Runs only when no sprite was rejected, because a gap would shift the numbers and bring
  // misleading messages. With sprites.yaml absent it still runs in game scope and reports 0
  // sprites.
  if (game && errors.size() == errorsBeforeSprites) checkUsedSprites(sprites, spriteIsEffect, errors);

  // Pictures: whole images the screens load by list item (backgrounds, map strips, the logo).
  std::map<std::string, std::pair<int, int>> pictureSize;  // file -> width, height
  reading = "art/pictures.yaml";
  YAML::Node pictureSource = loadFile(folder, "pictures.yaml", errors);
  if (present(pictureSource) && !pictureSource.IsSequence()) errors.push_back("art/pictures.yaml: expected a list of pictures");
  if (present(pictureSource) && pictureSource.IsSequence()) {
    for (const YAML::Node& im : pictureSource) {
      std::string what = im["name"] ? im["name"].as<std::string>() : "?";
      std::string at = where("pictures.yaml", im) + ": picture " + what;
      try {
        // Pictures get the same ending as atlas pages, so the two could collide; the loop below
        // looks for that among the assets already made.
        std::string file = what + ascii(lit::PAGE_SUFFIX);
        if (!im["name"] || what.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos ||
            pictureSize.count(file)) {
          throw ArtError("every picture needs a name of its own, of letters, digits, '_' and '-'");
        }
        for (const auto& [asset, bytes] : out.assets) {
          if (asset == file) throw ArtError(file + " is an atlas page");
        }
        Bitmap b = imageFromRecipe(im, folder, what, {});
        if (b.width > MAX_PICTURE_SIDE || b.height > MAX_PICTURE_SIDE) {
          throw ArtError(std::to_string(b.width) + " x " + std::to_string(b.height) + " is larger than " +
                         std::to_string(MAX_PICTURE_SIDE) + " on a side, which not every GL can show");
        }
        pictureSize[file] = {b.width, b.height};
        // Colours are multiplied by alpha in the bitmap itself, so it must come before encoding
        // and be done once.
        premultiply(b);
        out.assets.emplace_back(file, encodePng(b));
      } catch (const ArtError& e) {
        errors.push_back(at + ": " + e.what());
      } catch (const YAML::Exception& e) {
        errors.push_back(at + ": " + e.msg);
      }
    }
  }
  // Atlas pages may serve as pictures too.
  for (const AtlasRecord& a : atlases) {
    // Added after the pictures, so that the duplicate test above sees pictures alone while lists
    // may name either kind.
    for (size_t p = 0; p < a.pageSizes.size(); ++p) pictureSize[pageAssetName(a.name, static_cast<int>(p))] = a.pageSizes[p];
  }
  // From the number of an item in the picture list to its file. Backgrounds, map strips and
  // gallery cards refer to pictures by this number.
  std::vector<std::string> pictureFiles;

  // Name lists.
  int64_t effectCount = 0;
  reading = "art/lists.yaml";
  YAML::Node listSource = loadFile(folder, "lists.yaml", errors);
  // Starts as an empty object, so the manifest has its lists entry even without a lists.yaml.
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
          // An asset still empty after this loop means the key is none of the three.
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
        // Kept for the check of sound effect indexes below; without an effects list it stays 0 and
        // every index is refused.
        if (asset == lit::EFFECT_LIST) effectCount = static_cast<int64_t>(items.size());
        if (asset == lit::PICTURE_LIST) {
          for (const auto& item : items) {
            if (!pictureSize.count(item.first)) throw ArtError(item.first + " is neither a picture of pictures.yaml nor an atlas page");
            // Filled in item order, so the position here equals the item number in the written
            // list.
            pictureFiles.push_back(item.first);
          }
          if (game && items.size() < static_cast<size_t>(PICTURES_USED)) {
            throw ArtError(std::to_string(items.size()) + " items; the screens show items up to " + std::to_string(PICTURES_USED - 1));
          }
        }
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
  // Messages about the content itself go to a list of their own and do not fail the art build; the
  // content compiler reports them.
  contentc::Content content = contentc::parseContent(contentc::readContentFolder(folder, contentErrors), contentErrors);
  // One row for each field that holds a table index: the class, the field, the table's name for
  // the message and its size. Another such field needs only another row.
  const struct {
    const char* className;
    const char* field;
    const char* table;
    int64_t size;
  } INDEXED[] = {{"SpriteShape", "sprite", "sprites", static_cast<int64_t>(sprites.size())},
                 {"TextShape", "font", "fonts", static_cast<int64_t>(fonts.size())},
                 {"SoundEffect", "soundIndex", "sound effects", effectCount}};
  for (const contentc::SourceObject& o : content.objects) {
    // The position ends in a colon and a line; cutting that off leaves the path, to which buildArt
    // adds the line of an escaped exception.
    reading = o.where.substr(0, o.where.rfind(':'));
    for (const auto& x : INDEXED) {
      int64_t index = -1;
      // A field that is missing or not a whole number is passed over; only a number can be out of
      // range.
      if (o.className != x.className || !o.node[x.field] || !YAML::convert<int64_t>::decode(o.node[x.field], index)) continue;
      if (index < 0 || index >= x.size) {
        errors.push_back(o.where + ": " + o.name + ": " + x.field + " " + std::to_string(index) + " is not one of the " +
                         std::to_string(x.size) + " " + x.table);
      } else if (o.className == std::string("SpriteShape") && sprites[static_cast<size_t>(index)].frames.empty()) {
        errors.push_back(o.where + ": " + o.name + ": sprite " + std::to_string(index) + " has no frame to show");
      }
    }
  }
  // Pictures and sprites named by number in the records: level backgrounds, the maps' strips
  // (each 2048 wide but the last, all of one height), the cards' two sprites.
  auto pictureItem = [&](const contentc::SourceObject& o, const YAML::Node& n, const std::string& what) -> int64_t {
    // Gives the item number, or -1 once the problem has been reported, so callers can drop the
    // checks that depend on it without a second message.
    int64_t item = -1;
    if (!YAML::convert<int64_t>::decode(n, item) || item < 0 || item >= static_cast<int64_t>(pictureFiles.size())) {
      errors.push_back(o.where + ": " + o.name + ": " + what + " " + (n.IsScalar() ? n.Scalar() : "?") + " is not one of the " +
                       std::to_string(pictureFiles.size()) + " pictures");
      return -1;
    }
    return item;
  };
  // What the play screen takes from the top to the hand bar: the cell's height below the last
  // row (0 when the art has no cell or hand bar yet).
  int cellHeight = 0, handBarHeight = 0;
  for (const AtlasRecord& a : atlases) {
    if (a.name == ascii(lit::MAIN_ATLAS) && a.regions.size() > static_cast<size_t>(HAND_BAR_REGION)) {
      handBarHeight = a.regions[HAND_BAR_REGION].height;
    }
    if (a.name == ascii(lit::SPRITE_ATLAS) && sprites.size() > static_cast<size_t>(CELL_SPRITE) &&
        !sprites[CELL_SPRITE].frames.empty()) {
      // The frame's region is looked up in the sprite atlas, whose numbering it uses, not in the
      // main atlas.
      cellHeight = a.regions[static_cast<size_t>(sprites[CELL_SPRITE].frames[0].region)].height;
    }
  }
  for (const contentc::SourceObject& o : content.objects) {
    reading = o.where.substr(0, o.where.rfind(':'));
    const std::string at = o.where + ": " + o.name + ": ";
    if (o.className == "Level" && present(listSource)) {
      // A level without one shows picture 0.
      const int64_t item = pictureItem(o, o.node["background"] ? o.node["background"] : YAML::Load("0"), "background");
      // A background that was already refused counts as being the size of the canvas, so the size
      // check adds no second message.
      const auto [w, h] = item < 0 ? std::pair<int, int>{canvas.width, canvas.height} : pictureSize[pictureFiles[static_cast<size_t>(item)]];
      if (game && (w < canvas.width || h < canvas.height)) {
        errors.push_back(at + "background " + std::to_string(item) + " is " + std::to_string(w) + " x " + std::to_string(h) +
                         "; it is drawn behind the whole " + std::to_string(canvas.width) + " x " +
                         std::to_string(canvas.height) + " canvas");
      }
    }
    int64_t rows = 0;
    if (game && o.className == "Level" && cellHeight > 0 && handBarHeight > 0 && o.node["height"] &&
        YAML::convert<int64_t>::decode(o.node["height"], rows) && rows >= 1) {
      // Rows are 128 apart and only the last shows its full cell: five rows with a cell 150 high
      // take 128 x 4 + 150 = 662 pixels. Too tall a field is only a warning, because it can
      // scroll.
      const int64_t tall = ROW_SPACING * (rows - 1) + cellHeight;
      if (tall > canvas.height - handBarHeight) {
        warned.push_back(at + std::to_string(rows) + " rows are " + std::to_string(tall) + " pixels high; " +
                         std::to_string(canvas.height - handBarHeight) + " lie above the hand bar, so the field scrolls");
      }
    }
    if (o.className == "Gallery" && o.node["cards"] && o.node["cards"].IsSequence() && present(listSource)) {
      for (const YAML::Node& card : o.node["cards"]) {
        // In a card's four values the third is the picture. The result is not needed; the call is
        // made for its message.
        if (card.IsSequence() && card.size() == 4) pictureItem(o, card[2], "gallery picture");
      }
    }
    if ((o.className == "Story" || o.className == "Duel") && o.node["mapImages"] && o.node["mapImages"].IsSequence() &&
        present(listSource)) {
      const YAML::Node strips = o.node["mapImages"];
      // The height is -1 until the first usable strip sets it; later strips are compared with that
      // one.
      int height = -1, width = 0;
      bool known = strips.size() > 0;
      for (size_t i = 0; i < strips.size(); ++i) {
        int64_t item = pictureItem(o, strips[i], "map strip");
        if (item < 0) {
          // The map's total width is unknown now, so the checks of size and regions are left out,
          // while the remaining strips are still looked at.
          known = false;
          continue;
        }
        auto [w, h] = pictureSize[pictureFiles[static_cast<size_t>(item)]];
        if (i + 1 < strips.size() && w != STRIP_WIDTH) {
          errors.push_back(at + "map strip " + std::to_string(item) + " is " + std::to_string(w) +
                           " wide; every strip but the last is " + std::to_string(STRIP_WIDTH));
        }
        if (height >= 0 && h != height) {
          errors.push_back(at + "map strip " + std::to_string(item) + " is " + std::to_string(h) +
                           " high, the first " + std::to_string(height));
        }
        if (height < 0) height = h;
        // Inner strips count as 2048 even when their picture differs, since that was reported
        // above. Three strips with a last one of 700 make 2048 + 2048 + 700 = 4796.
        width = i + 1 < strips.size() ? width + STRIP_WIDTH : width + w;
      }
      // This leaves the whole object, not just the map checks; a later check for Story or Duel
      // records in this loop would be skipped with it.
      if (!known || !game) continue;
      if (width < canvas.width || height < canvas.height) {
        errors.push_back(at + "the map is " + std::to_string(width) + " x " + std::to_string(height) +
                         "; it is scrolled under the whole " + std::to_string(canvas.width) + " x " +
                         std::to_string(canvas.height) + " canvas");
      }
      // The regions' markers, turned into map pixels as the map screen turns them.
      const YAML::Node regions = o.node["regions"];
      // The lowest possible value, so the first region never counts as lying left of another.
      int64_t lastX = INT64_MIN;
      for (size_t i = 0; regions && regions.IsSequence() && i < regions.size(); ++i) {
        int64_t x = 0, y = 0;
        if (!regions[i].IsSequence() || regions[i].size() < 2 || !YAML::convert<int64_t>::decode(regions[i][0], x) ||
            !YAML::convert<int64_t>::decode(regions[i][1], y)) {
          continue;  // the compiler names a malformed region
        }
        // The two kinds of map place their regions differently, so each needs its own conversion
        // before the bounds are tested.
        const contentc::MapPoint p = o.className == "Story" ? contentc::storyMapPoint(x, y) : contentc::duelMapPoint(x, y);
        const std::string region = "regions[" + std::to_string(i) + "]: ";
        // The far edges are outside: on a map 4796 wide the last valid x is 4795.
        if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height) {
          errors.push_back(at + region + "(" + std::to_string(x) + ", " + std::to_string(y) + ") lies at (" +
                           std::to_string(p.x) + ", " + std::to_string(p.y) + ") of the " + std::to_string(width) +
                           " x " + std::to_string(height) + " map");
        }
        if (p.x < lastX) {
          warned.push_back(at + region + "lies left of the region before it; the map scrolls only as far as the current region");
        }
        lastX = p.x;
      }
    }
    if (o.className == "Card" && o.node["sprites"] && o.node["sprites"].IsSequence() && present(spriteSource)) {
      for (const YAML::Node& n : o.node["sprites"]) {
        int64_t index = -1;
        // Each entry is judged by itself, so a card with two bad sprites gives two messages.
        if (!YAML::convert<int64_t>::decode(n, index) || index < 0 || index >= static_cast<int64_t>(sprites.size())) {
          errors.push_back(o.where + ": " + o.name + ": sprite " + (n.IsScalar() ? n.Scalar() : "?") + " is not one of the " +
                           std::to_string(sprites.size()) + " sprites");
        }
      }
    }
  }
  for (const contentc::SourceObject& o : content.objects) {
    reading = o.where.substr(0, o.where.rfind(':'));
    if (o.className != "FontManager" || !o.node["bundles"] || !o.node["bundles"].IsSequence()) continue;
    for (const YAML::Node& b : o.node["bundles"]) {
      // A bundle that is not a mapping is the compiler's to report; a subscript would throw here.
      if (!b.IsMap() || !b["fonts"] || !b["fonts"].IsMap()) continue;
      // The screens ask for ids 0..9 and draw with what they get.
      std::set<int64_t> ids;
      for (const auto& kv : b["fonts"]) {
        int64_t id = -1;
        if (YAML::convert<int64_t>::decode(kv.first, id)) ids.insert(id);
      }
      // Each bundle must be complete by itself, since the screens ask for these ids whichever
      // bundle is in use. Every missing id gets its own message.
      for (int64_t id = 0; game && id < FONT_IDS_USED; ++id) {
        if (!ids.count(id)) {
          errors.push_back(o.where + ": " + o.name + ": a bundle has no font " + std::to_string(id) +
                           "; the screens use fonts 0.." + std::to_string(FONT_IDS_USED - 1));
        }
      }
      for (const auto& kv : b["fonts"]) {
        int64_t index = -1;
        // Keys are ids and values are table indexes; this pass looks at the values, and one that
        // is no whole number is passed over.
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

  // Pages and pictures may already be in out.assets at this point, so only a result of true means
  // that the output is complete.
  if (errors.size() > before) return false;
  try {
    // A table is written only when it has entries, so a folder without fonts yields no font table
    // instead of an empty one.
    if (!atlases.empty()) out.assets.emplace_back(ascii(lit::ATLAS_TABLE), writeAtlasFile(atlases));
    if (!fonts.empty()) out.assets.emplace_back(ascii(lit::FONT_TABLE), writeFontTable(fonts, fontAtlas));
    if (!sprites.empty()) {
      // Looked up again because the earlier pointer was local to the sprite stage. It is found
      // whenever there are sprites, since none is accepted without this atlas.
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
  // Comes last so that the tables written just above are listed with their sizes too.
  for (const auto& [name, bytes] : out.assets) files.set(name, Json(static_cast<int64_t>(bytes.size())));
  manifest.set("files", std::move(files));
  out.manifest = manifest.dump();
  return true;
}

}  // namespace

// Runs the stages and catches YAML exceptions that no entry's own handler took. `reading` is
// shared by reference, so it still names the source that was being looked at when the exception
// flew.
bool buildArt(const std::string& folder, const std::string& fontFolder, ArtOutput& out, std::vector<std::string>& errors,
              Scope scope, std::vector<std::string>* warnings, Canvas canvas) {
  std::string reading = "art";
  try {
    return buildArtReading(folder, fontFolder, out, errors, scope, warnings, canvas, reading);
  } catch (const YAML::Exception& e) {
    errors.push_back(reading + ":" + std::to_string(std::max(e.mark.line, 0) + 1) + ": " + e.msg);
    // The stages were cut short, so the assets made so far are dropped.
    out.assets.clear();
    return false;
  }
}

}  // namespace art
