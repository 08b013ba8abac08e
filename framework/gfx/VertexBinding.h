#pragma once
// One attribute of an interleaved vertex: its meaning (kivo_VertexSemantic: 0 position, 1 normal,
// 2 colour, 3 texture coordinate), its component type (kivo_VertexType: 0 byte, 1 unsigned
// byte, 2 short, 3 unsigned short, 4 16.16 fixed, 5 float) and its component count.

#include "runtime/Runtime.h"

KV_REF(kivo_VertexBinding);

class kivo_VertexBinding : public lang_Object {
  KV_CLASS(kivo_VertexBinding, lang_Object)

 public:
  kivo_VertexBinding(int32_t semantic, int32_t type, int32_t componentCount) noexcept
      : semantic(semantic), type(type), componentCount(componentCount) {}

  // Equal when the other is a binding with the same three values.
  bool equals(lang_Object* other) override;

  // Bytes of one component of a vertex type (0 for an unknown type).
  static int32_t typeSize(int32_t type) noexcept;
  int32_t byteSize() const noexcept { return typeSize(type) * componentCount; }

  const int32_t semantic;
  const int32_t type;
  const int32_t componentCount;

  static const kivo_VertexBinding__ref P2X, P3X, P4X, N3X, C3X, C4X, C4UB, T2X;
};
