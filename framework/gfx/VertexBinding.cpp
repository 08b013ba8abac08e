/*
 * Compares bindings by value and maps a component type to its bytes: C4UB, type 1 with 4
 * components, takes 4.
 */
#include "framework/gfx/VertexBinding.h"

bool kivo_VertexBinding::equals(lang_Object* other) {
  auto* b = dynamic_cast<kivo_VertexBinding*>(other);
  return b && b->semantic == semantic && b->type == type && b->componentCount == componentCount;
}

int32_t kivo_VertexBinding::typeSize(int32_t type) noexcept {
  static constexpr int32_t SIZES[6] = {1, 1, 2, 2, 4, 4};
  return type >= 0 && type < 6 ? SIZES[type] : 0;
}
