#pragma once
// An ordered list of rectangular touch areas, each with an id; a point finds the first area in
// list order that holds it, so areas added first win over later ones that overlap them.

#include "runtime/Array.h"

KV_REF(velmarch_RegionMap);

class velmarch_RegionMap : public lang_Object {
  KV_CLASS(velmarch_RegionMap, lang_Object)

 public:
  // Room for `capacity` areas; it never grows (an area past it is dropped).
  explicit velmarch_RegionMap(int32_t capacity);

  void clear() noexcept { count = 0; }
  void set(int32_t i, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  void add(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  // Moves every area up by one and puts this one first.
  void addFirst(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  // Removes the first area with the id; nothing when none has it.
  void remove(int32_t id);
  // Moves n areas from index `from` to index `to` (the ranges may overlap).
  void moveEntries(int32_t from, int32_t to, int32_t n);
  // x <= px < x + w and y <= py < y + h for area i.
  bool contains(int32_t i, int32_t px, int32_t py) const;
  // The id of the first area holding the point, -1 when none does.
  int32_t find(int32_t px, int32_t py) const;
  int32_t capacity() const noexcept { return entries->length / 5; }

  ArrayRef<int32_t> entries;  // id, x, y, width, height per area
  int32_t count = 0;
};
