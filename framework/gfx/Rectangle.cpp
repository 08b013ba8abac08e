/*
 * Compares, hashes and intersects integer rectangles whose right and bottom edges are exclusive.
 */
#include "framework/gfx/Rectangle.h"

#include <algorithm>

bool kivo_Rectangle::equals(lang_Object* other) {
  if (other == this) return true;
  auto* r = dynamic_cast<kivo_Rectangle*>(other);
  return r && r->sameAs(x, y, width, height);
}

int32_t kivo_Rectangle::hashCode() {
  // Unsigned, so overflow wraps instead of being undefined; it mixes the same four fields equals
  // compares.
  uint32_t h = static_cast<uint32_t>(x);
  h = h * 31u + static_cast<uint32_t>(y);
  h = h * 31u + static_cast<uint32_t>(width);
  h = h * 31u + static_cast<uint32_t>(height);
  return static_cast<int32_t>(h);
}

bool kivo_Rectangle::intersect(const kivo_Rectangle& r) noexcept {
  // In 64 bits: right and bottom edges of large rectangles must not wrap.
  const int64_t left = std::max<int64_t>(x, r.x);
  const int64_t top = std::max<int64_t>(y, r.y);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{r.x} + r.width);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{r.y} + r.height);
  x = static_cast<int32_t>(left);
  y = static_cast<int32_t>(top);
  // This rectangle is overwritten even when the result is false: spans 0 to 10 and 20 to 30 leave
  // x 20 and width -10.
  width = static_cast<int32_t>(std::clamp<int64_t>(right - left, INT32_MIN, INT32_MAX));
  height = static_cast<int32_t>(std::clamp<int64_t>(bottom - top, INT32_MIN, INT32_MAX));
  return width > 0 && height > 0;
}

bool kivo_Rectangle::intersects(const kivo_Rectangle* r) const noexcept {
  if (!r) return false;
  // Decides the case of an empty rectangle against itself, which the comparisons below would call
  // no overlap.
  if (r == this) return true;
  return int64_t{r->x} < int64_t{x} + width && int64_t{x} < int64_t{r->x} + r->width &&
         int64_t{r->y} < int64_t{y} + height && int64_t{y} < int64_t{r->y} + r->height;
}
