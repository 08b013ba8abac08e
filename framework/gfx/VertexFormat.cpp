/*
 * Lays out vertex attributes back to back and builds the shared formats. Setting bindings with
 * update recomputes offsets and stride; without it both keep their old values until updateLayout
 * or the setters change them.
 */
#include "framework/gfx/VertexFormat.h"

kivo_VertexFormat::kivo_VertexFormat(ArrayRef<kivo_VertexBinding__ref> b) { setBindings(std::move(b), true); }

void kivo_VertexFormat::setBindings(ArrayRef<kivo_VertexBinding__ref> b, bool update) {
  bindings = std::move(b);
  if (update) updateLayout();
}

void kivo_VertexFormat::updateLayout() {
  const int32_t n = bindings ? bindings->length : 0;
  // One binding needs only offset 0, so the shared array serves; the loop writes just that 0 into
  // it.
  offsets = n == 1 ? ZERO_OFFSET : Array<int32_t>::make(n);
  int32_t offset = 0;
  for (int32_t i = 0; i < n; ++i) {
    (*offsets)[i] = offset;
    kivo_VertexBinding* binding = (*bindings)[i].get();
    // A null binding takes no bytes, so the next one gets the same offset.
    if (binding) offset += binding->byteSize();
  }
  stride = offset;
}

// The binding statics are defined here, before the formats built from them: statics of one
// source file are made in order, those of different files in no fixed order.
const kivo_VertexBinding__ref kivo_VertexBinding::P2X = new kivo_VertexBinding(0, 4, 2);
const kivo_VertexBinding__ref kivo_VertexBinding::P3X = new kivo_VertexBinding(0, 4, 3);
const kivo_VertexBinding__ref kivo_VertexBinding::P4X = new kivo_VertexBinding(0, 4, 4);
const kivo_VertexBinding__ref kivo_VertexBinding::N3X = new kivo_VertexBinding(1, 4, 3);
const kivo_VertexBinding__ref kivo_VertexBinding::C3X = new kivo_VertexBinding(2, 4, 3);
const kivo_VertexBinding__ref kivo_VertexBinding::C4X = new kivo_VertexBinding(2, 4, 4);
const kivo_VertexBinding__ref kivo_VertexBinding::C4UB = new kivo_VertexBinding(2, 1, 4);
const kivo_VertexBinding__ref kivo_VertexBinding::T2X = new kivo_VertexBinding(3, 4, 2);

// Must precede the one-binding format below: updateLayout writes through this array, which would
// still be null.
const ArrayRef<int32_t> kivo_VertexFormat::ZERO_OFFSET = Array<int32_t>::of({0});
const kivo_VertexFormat__ref kivo_VertexFormat::P2X =
    new kivo_VertexFormat(Array<kivo_VertexBinding__ref>::of({kivo_VertexBinding::P2X}));
// Two 16.16 values are 8 bytes, so the offsets are 0 and 8 and the stride is 16.
const kivo_VertexFormat__ref kivo_VertexFormat::P2X_T2X = new kivo_VertexFormat(
    Array<kivo_VertexBinding__ref>::of({kivo_VertexBinding::P2X, kivo_VertexBinding::T2X}));
