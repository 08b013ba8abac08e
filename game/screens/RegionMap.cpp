/*
 * Keeps the areas packed in one flat array, with count marking how many leading ones are in use.
 * Front insertion and removal shift whole areas, because list order decides which of two
 * overlapping areas find() returns.
 */
#include "game/screens/RegionMap.h"

#include <algorithm>
#include <cstring>

velmarch_RegionMap::velmarch_RegionMap(int32_t capacity) : entries(Array<int32_t>::make(std::max(capacity, 0) * 5)) {}

// Checked against the capacity, not count: an area written past count stays unseen by find().
void velmarch_RegionMap::set(int32_t i, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (i < 0 || i >= capacity()) return;
  int32_t* e = entries->data + i * 5;
  e[0] = id, e[1] = x, e[2] = y, e[3] = w, e[4] = h;
}

void velmarch_RegionMap::add(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (count >= capacity()) return;
  set(count++, id, x, y, w, h);
}

void velmarch_RegionMap::addFirst(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (count >= capacity()) return;
  moveEntries(0, 1, count);
  ++count;
  set(0, id, x, y, w, h);
}

void velmarch_RegionMap::remove(int32_t id) {
  for (int32_t i = 0; i < count; ++i) {
    if ((*entries)[i * 5] == id) {
      // With five areas and the match at 1, the three areas from 2 on move down to 1.
      moveEntries(i + 1, i, count - i - 1);
      --count;
      return;
    }
  }
}

void velmarch_RegionMap::moveEntries(int32_t from, int32_t to, int32_t n) {
  if (from == to || n <= 0) return;
  std::memmove(entries->data + to * 5, entries->data + from * 5, static_cast<size_t>(n) * 5 * sizeof(int32_t));
}

bool velmarch_RegionMap::contains(int32_t i, int32_t px, int32_t py) const {
  const int32_t* e = entries->data + i * 5;
  // Comparing offsets avoids forming x + w; a zero or negative size holds no point.
  return px >= e[1] && py >= e[2] && px - e[1] < e[3] && py - e[2] < e[4];
}

int32_t velmarch_RegionMap::find(int32_t px, int32_t py) const {
  for (int32_t i = 0; i < count; ++i) {
    if (contains(i, px, py)) return (*entries)[i * 5];
  }
  return -1;
}
