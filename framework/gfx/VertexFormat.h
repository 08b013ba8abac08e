#pragma once
// An ordered list of vertex bindings with the byte offset of each inside a vertex and the vertex
// size (stride). Attributes are packed without padding. Formats compare by identity: buffers
// that share a layout share the format object.

#include "framework/gfx/VertexBinding.h"

KV_REF(kivo_VertexFormat);

class kivo_VertexFormat : public lang_Object {
  KV_CLASS(kivo_VertexFormat, lang_Object)

 public:
  explicit kivo_VertexFormat(ArrayRef<kivo_VertexBinding__ref> bindings);

  void setBindings(ArrayRef<kivo_VertexBinding__ref> bindings, bool update);
  // Recomputes offsets and stride from the bindings.
  void updateLayout();

  int32_t getStride() const noexcept { return stride; }
  ArrayRef<int32_t> getOffsets() const { return offsets; }
  ArrayRef<kivo_VertexBinding__ref> getBindings() const { return bindings; }
  void setStride(int32_t s) noexcept { stride = s; }
  void setOffsets(ArrayRef<int32_t> o) { offsets = std::move(o); }

  // The offsets array {0} shared by every format of one binding.
  static const ArrayRef<int32_t> ZERO_OFFSET;
  // x, y in 16.16 (stride 8); x, y, u, v in 16.16 (stride 16).
  static const kivo_VertexFormat__ref P2X, P2X_T2X;

 private:
  int32_t stride = 0;
  ArrayRef<int32_t> offsets;
  ArrayRef<kivo_VertexBinding__ref> bindings;
};
