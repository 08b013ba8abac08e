/*
 * Checks sprites against the size of the atlas they draw from and writes them as one table. Frames
 * name regions by number and animations name frames by number, so checkSprite follows both links,
 * and writeSpriteFile refuses the whole list if one sprite fails. The caller passes the region
 * count of the packed sprite atlas.
 */
#include "tools/art/SpriteTable.h"

#include "tools/compiler/StreamWriter.h"

namespace art {

std::vector<std::string> checkSprite(const Sprite& s, int regionCount) {
  std::vector<std::string> errors;
  auto fail = [&](const std::string& m) { errors.push_back("sprite " + s.name + ": " + m); };
  const int frames = static_cast<int>(s.frames.size());
  if (s.frames.size() > 5000) fail("too many frames");
  for (size_t j = 0; j < s.frames.size(); ++j) {
    const SpriteFrame& f = s.frames[j];
    if (f.region < 0 || f.region >= regionCount) {
      fail("frame " + std::to_string(j) + " uses region " + std::to_string(f.region) + " of " +
           std::to_string(regionCount));
    }
    for (int v : {f.x, f.y, f.anchorX, f.anchorY}) {
      if (v < -16384 || v > 16383) fail("frame " + std::to_string(j) + ": coordinates outside -16384..16383");
    }
  }
  size_t total = 0;
  for (size_t k = 0; k < s.shapes.size(); ++k) {
    if (s.shapes[k].empty() || s.shapes[k].size() % 2 != 0) {
      fail("shape " + std::to_string(k) + " needs x, y pairs");
    }
    // This counts single coordinates; two of them make a vertex, hence the halving below.
    total += s.shapes[k].size();
  }
  if (total / 2 > 32767) fail("too many shape vertices");
  for (size_t a = 0; a < s.animations.size(); ++a) {
    const SpriteAnimation& an = s.animations[a];
    // Both ends are inclusive, so first = last is a single frame. A sprite without frames cannot
    // have a valid animation, since last would have to be below 0.
    if (an.first < 0 || an.last < an.first || an.last >= frames) {
      fail("animation " + an.name + ": frames " + std::to_string(an.first) + ".." + std::to_string(an.last) +
           " are not within 0.." + std::to_string(frames - 1));
    }
    if (an.loops < -32768 || an.loops > 32767) fail("animation " + an.name + ": loop count out of range");
  }
  return errors;
}

std::vector<uint8_t> writeSpriteFile(const std::vector<Sprite>& sprites, int regionCount) {
  for (const Sprite& s : sprites) {
    std::vector<std::string> errors = checkSprite(s, regionCount);
    if (!errors.empty()) throw ArtError(errors.front());
  }
  if (sprites.size() > 32766) throw ArtError("too many sprites");
  contentc::StreamWriter w;
  w.writeShort(static_cast<int64_t>(sprites.size()));
  for (size_t i = 0; i <= sprites.size(); ++i) w.writeShort(0);
  for (const Sprite& s : sprites) {
    w.writeUTF(s.name);
    size_t total = 0;
    for (const auto& shape : s.shapes) total += shape.size();
    // The total is in vertices, while each shape below gives its number of coordinates: a lone
    // triangle writes 3 here and 6 there.
    w.writeShort(static_cast<int64_t>(total / 2));
    w.writeShort(static_cast<int64_t>(s.frames.size()));
    for (const SpriteFrame& f : s.frames) {
      // The order differs from that of the anchor and region fields in no way a reader can detect,
      // so keep it in step with the reader.
      for (int v : {f.x, f.y, f.region, f.anchorX, f.anchorY, 0}) w.writeShort(v);
    }
    w.writeShort(static_cast<int64_t>(s.shapes.size()));
    for (const auto& shape : s.shapes) {
      w.writeShort(static_cast<int64_t>(shape.size()));
      for (int v : shape) w.writeShort(v);
    }
    w.writeShort(static_cast<int64_t>(s.animations.size()));
    for (const SpriteAnimation& a : s.animations) {
      w.writeUTF(a.name);
      w.writeShort(a.first);
      w.writeShort(a.last);
      w.writeShort(a.loops);
    }
  }
  return w.bytes();
}

}  // namespace art
