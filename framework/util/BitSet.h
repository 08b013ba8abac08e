#pragma once
// Packed booleans: bit i is bit (i mod 32) of int (i / 32), least significant bit first.

#include "runtime/Array.h"

class kivo_util_BitSet {
 public:
  static lang_Class* classObject();

  // 0 or 1. Throws lang_IndexOutOfBoundsException outside 0..32 * length - 1: the bits often
  // come from data files, whose counts must not read past the array.
  static int32_t get(const Array<int32_t>* bits, int32_t i);
};
