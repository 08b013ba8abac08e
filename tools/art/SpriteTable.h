#pragma once
// The sprite table: short n, n + 1 shorts (zeros, unread), then per sprite its name, short V
// (shape vertices), short F, F times six shorts (x, y, region, anchor x, anchor y, 0), short S,
// the shapes (short k, k shorts) when S > 0, short D, D times (name, first frame, last frame,
// loop count): the sprite's animations.

#include <string>
#include <vector>

#include "tools/art/Bitmap.h"

namespace art {

struct SpriteFrame {
  int x = 0;
  int y = 0;
  int region = 0;  // in the sprite atlas
  int anchorX = 0;
  int anchorY = 0;
};

struct SpriteAnimation {
  std::string name;
  int first = 0;
  int last = 0;
  int loops = 0;  // 0 or less loops for ever
};

struct Sprite {
  std::string name;
  std::vector<SpriteFrame> frames;
  std::vector<std::vector<int>> shapes;  // x, y alternating
  std::vector<SpriteAnimation> animations;
};

// What is wrong with a sprite against an atlas of `regionCount` regions (empty when nothing).
std::vector<std::string> checkSprite(const Sprite& sprite, int regionCount);

// Throws ArtError naming the first fault.
std::vector<uint8_t> writeSpriteFile(const std::vector<Sprite>& sprites, int regionCount);

}  // namespace art
