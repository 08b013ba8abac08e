/*
 * Sends drawing to fixed-function OpenGL and keeps copies of the blend mode, scissor, texture,
 * buffers and matrices, so that unchanged state is not sent again. A direct draw binds the current
 * buffers and lets GL apply the model view. Between beginBatch and endBatch, suitable quads and
 * lines are instead placed on the CPU and gathered into one client array. flushBatch draws that
 * array under an identity matrix and marks buffers, colour and model view stale; prepareDirectDraw
 * restores the last two before a direct draw. init needs a current GL context and comes before
 * other use of the instance.
 */
#include "framework/gfx/Graphics3D.h"

#include <cstring>

#include "framework/core/Platform.h"
#include "framework/gfx/BufferVBO.h"
#include "native/Services.h"
#include "native/gl/Graphics.h"

namespace {

constexpr int32_t GL_ZERO_ = 0, GL_ONE_ = 1, GL_SRC_COLOR_ = 0x0300, GL_SRC_ALPHA_ = 0x0302,
                  GL_ONE_MINUS_SRC_ALPHA_ = 0x0303;
// Source and destination factors in pairs: mode m uses entries 2m and 2m + 1, so mode 2 takes
// entries 4 and 5, GL_SRC_ALPHA_ and GL_ONE_MINUS_SRC_ALPHA_.
constexpr int32_t BLEND_FACTORS[10] = {GL_ONE_,       GL_ZERO_, GL_ONE_, GL_ONE_, GL_SRC_ALPHA_, GL_ONE_MINUS_SRC_ALPHA_,
                                       GL_ONE_, GL_ONE_MINUS_SRC_ALPHA_, GL_ZERO_, GL_SRC_COLOR_};
// Indexed by texture format, like PIXEL_TYPE and PIXEL_FORMAT below; the three tables must keep
// the same order and length.
constexpr int32_t BITS_PER_PIXEL[5] = {8, 8, 16, 24, 32};
constexpr int32_t UNSIGNED_BYTE = 0x1401;
constexpr int32_t PIXEL_TYPE[5] = {UNSIGNED_BYTE, UNSIGNED_BYTE, UNSIGNED_BYTE, UNSIGNED_BYTE, UNSIGNED_BYTE};
constexpr int32_t PIXEL_FORMAT[5] = {0x1906, 0x1909, 0x190A, 0x1907, 0x1908};
// Indexed by the type of a vertex binding: 3 gives 0x1403, the value of GL_UNSIGNED_SHORT_, and 5
// gives 0x1406, that of GL_FLOAT_.
constexpr int32_t VERTEX_TYPE[6] = {0x1400, 0x1401, 0x1402, 0x1403, 0x140C, 0x1406};

constexpr int32_t GL_BLEND_ = 0x0BE2, GL_SCISSOR_TEST_ = 0x0C11, GL_TEXTURE_2D_ = 0x0DE1;
constexpr int32_t GL_VERTEX_ARRAY_ = 0x8074, GL_COLOR_ARRAY_ = 0x8076, GL_TEXTURE_COORD_ARRAY_ = 0x8078;
constexpr int32_t GL_RENDERER_ = 0x1F01, GL_MODELVIEW_ = 0x1700, GL_PROJECTION_ = 0x1701;
constexpr int32_t GL_UNSIGNED_SHORT_ = 0x1403;
constexpr int32_t CLEAR_MASK = 0x4100;  // colour and depth

// A table entry; an index outside it throws lang_IndexOutOfBoundsException.
int32_t lookup(const int32_t* table, int32_t length, int32_t i) {
  if (i < 0 || i >= length) kv_throw_index_out_of_bounds(i, length);
  return table[i];
}

// Takes the length from the table's own type, so the bounds check follows when a table grows.
template <size_t N>
int32_t entry(const int32_t (&table)[N], int32_t i) {
  return lookup(table, static_cast<int32_t>(N), i);
}

// Turns 16.16 fixed point into float: 0x18000 is 98304, and 98304 / 65536 = 1.5.
constexpr float FIXED_TO_FLOAT = 1.0f / 65536.0f;

constexpr int32_t GL_LINES_ = 1, GL_LINE_STRIP_ = 3, GL_TRIANGLES_ = 4, GL_TRIANGLE_STRIP_ = 5, GL_FLOAT_ = 0x1406,
                  GL_UNSIGNED_BYTE_ = 0x1401;
// A batched vertex: x, y (placed), u, v floats, r, g, b, a bytes.
constexpr int32_t BATCH_STRIDE = 20;
// The batch is stored as an Array<float>, so its sizes are counted in four-byte slots, five to a
// vertex. The colour bytes share the fifth slot and are never read as a float.
constexpr int32_t BATCH_SLOTS = BATCH_STRIDE / 4;
constexpr int32_t FIRST_BATCH_VERTICES = 256;
// 16-bit indices reach 65536 vertices.
constexpr int32_t MAX_BATCH_VERTICES = 65536;

}  // namespace

kivo_Graphics3D__ref kivo_Graphics3D::instance;

// The matrices start as identity because later setters write just some of their elements;
// setTranslation, for one, touches only m[3] and m[7].
kivo_Graphics3D::kivo_Graphics3D()
    : translationMatrix(new kivo_math_Matrix4f()),
      transformMatrix(new kivo_math_Matrix4f()),
      matrix(new kivo_math_Matrix4f()),
      projection(new kivo_math_Matrix4f()),
      matrixArray(Array<float>::make(16)),
      combined(new kivo_math_Matrix4f()),
      rotation(new kivo_math_Matrix4f()),
      fixedProduct(new kivo_math_Matrix4f()) {
  translationMatrix->setIdentity();
  transformMatrix->setIdentity();
  matrix->setIdentity();
  projection->setIdentity();
  combined->setIdentity();
  rotation->setIdentity();
}

kivo_Graphics3D::~kivo_Graphics3D() {
  // Vertices still waiting are dropped, not drawn. The hook is removed so that GL calls made later
  // do not come back for them.
  if (batchVertexCount > 0) native_gl_set_pending_draws(nullptr);
}

void kivo_Graphics3D::init() {
  instance = new kivo_Graphics3D();
  instance->initGL();
}

void kivo_Graphics3D::initGL() {
  rendererName = native_gl_get_string(GL_RENDERER_);
  native_gl_enable(GL_BLEND_);
  native_gl_enable_client_state(GL_VERTEX_ARRAY_);
  // Mode 0 is source one, destination zero, which is GL's initial blend function; the cache
  // therefore starts out true without a call. The scissor test likewise starts switched off in GL.
  blending = 0;
  scissorEnabled = false;
  scissorRect = new kivo_Rectangle(0, 0, 0, 0);
  // GL's own scissor box is the whole surface, not the cached empty one.
  scissorKnown = false;
  // modelView points at whichever of the three model view matrices was set last. Switching between
  // them copies no elements.
  modelView = translationMatrix;
}

void kivo_Graphics3D::setColor(int32_t argb) {
  // colorInvalid means that GL's current colour may differ from the cached one, so an equal colour
  // still has to be sent then.
  if (argb == color && !colorInvalid) return;
  color = argb;
  if (batching) {
    // Batched quads carry their colour; a direct draw sends it first.
    colorInvalid = 1;
    return;
  }
  colorInvalid = 0;
  native_gl_color4ub((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

void kivo_Graphics3D::setBlending(int32_t mode) {
  if (mode == blending) return;
  // Both lookups come before the cache is changed: a mode outside 0 to 4 throws and leaves the old
  // mode in force and on record.
  const int32_t source = entry(BLEND_FACTORS, 2 * mode);
  const int32_t destination = entry(BLEND_FACTORS, 2 * mode + 1);
  blending = mode;
  native_gl_blend_func(source, destination);
}

void kivo_Graphics3D::setScissorEnabled(bool on) {
  if (on == scissorEnabled) return;
  scissorEnabled = on;
  if (on) {
    native_gl_enable(GL_SCISSOR_TEST_);
  } else {
    native_gl_disable(GL_SCISSOR_TEST_);
  }
}

// Takes a rectangle in unrotated screen pixels and turns it with the projection's rotation, since
// GL's scissor box is not affected by matrices. It works on the offset of the rectangle's centre
// from the screen's centre, which a turn maps by cosine and sine alone.
void kivo_Graphics3D::setScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (scissorKnown && scissorRect->sameAs(x, y, w, h)) return;
  scissorKnown = true;
  scissorRect->set(x, y, w, h);
  // The casts cut towards zero, so the rotation has to be a whole number of quarter turns with
  // exact values of -1, 0 or 1. An element of 0.9999 would become 0 and be taken for a quarter
  // turn.
  const int32_t c = static_cast<int32_t>(rotation->m[0]);
  const int32_t s = static_cast<int32_t>(rotation->m[4]);
  const int32_t W = kivo_Platform::screenWidth, H = kivo_Platform::screenHeight;
  const int32_t cx = x + w / 2 - W / 2;
  const int32_t cy = y + h / 2 - H / 2;
  int32_t w2 = w, h2 = h, wOut = W, hOut = H;
  // Sides and screen size change places. On a 480 by 800 screen with s = 1, the rectangle (10, 20,
  // 100, 50) has cx = -180 and cy = -355, which gives x = 355 + 400 - 25 = 730, y = -180 + 240 -
  // 50 = 10, width 50 and height 100.
  if (c == 0) {  // a quarter turn
    w2 = h;
    h2 = w;
    wOut = H;
    hOut = W;
  }
  native_gl_scissor(c * cx - s * cy + wOut / 2 - w2 / 2, c * cy + s * cx + hOut / 2 - h2 / 2, w2, h2);
}

// The clear itself is sent on each call; just the clear colour is cached. With the scissor test
// on, GL clears only inside the scissor box.
void kivo_Graphics3D::clear(int32_t argb) {
  if (argb != clearColor) {
    clearColor = argb;
    native_gl_clear_color(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                          static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
  }
  native_gl_clear(CLEAR_MASK);
}

void kivo_Graphics3D::bindTexture(kivo_Texture* t) {
  if (t == boundTexture.get()) return;
  // Texturing is switched on only when going from no texture to one; between two textures the bind
  // is enough.
  const bool wasBound = boundTexture != nullptr;
  boundTexture = t;
  if (!t) {
    native_gl_disable(GL_TEXTURE_2D_);
    return;
  }
  native_gl_bind_texture(GL_TEXTURE_2D_, static_cast<int32_t>(t->getName()));
  if (!wasBound) native_gl_enable(GL_TEXTURE_2D_);
}

kivo_Buffer__ref kivo_Graphics3D::createVertexBuffer(kivo_VertexFormat* format, int32_t size, bool dynamic) {
  kivo_Buffer__ref b = kivo_Buffer::create(kivo_Buffer::ARRAY_BUFFER, size, dynamic);
  b->setFormat(format);
  return b;
}

kivo_Buffer__ref kivo_Graphics3D::createIndexBuffer(int32_t size, bool dynamic) {
  return kivo_Buffer::create(kivo_Buffer::ELEMENT_ARRAY_BUFFER, size, dynamic);
}

void kivo_Graphics3D::setVertexBuffer(kivo_Buffer* b, int32_t offset) {
  if (b == vertexBuffer.get() && offset == vertexOffset) return;
  vertexBuffer = b;
  vertexOffset = offset;
  // The format is read once, here. Setting the same buffer and offset again returns early and does
  // not pick up a format given to the buffer since.
  vertexFormat = b ? b->getFormat() : nullptr;
  vertexDirty = true;
}

void kivo_Graphics3D::setIndexBuffer(kivo_Buffer* b, int32_t offset) {
  if (b == indexBuffer.get() && offset == indexOffset) return;
  indexType = GL_UNSIGNED_SHORT_;
  indexBuffer = b;
  indexOffset = offset;
  indexDirty = true;
}

void kivo_Graphics3D::bindVertices() {
  vertexDirty = false;
  if (!vertexBuffer) return;
  // The buffer has to be bound before the pointer calls, because GL ties each pointer to the
  // buffer bound at that moment.
  vertexBuffer->bind();
  // Switched off first, so that a colour or texture coordinate array of the previous format does
  // not stay on when this one has none.
  native_gl_disable_client_state(GL_COLOR_ARRAY_);
  native_gl_disable_client_state(GL_TEXTURE_COORD_ARRAY_);
  int32_t mask = 0;
  if (vertexFormat) {
    const int32_t stride = vertexFormat->getStride();
    ArrayRef<int32_t> offsets = vertexFormat->getOffsets();
    ArrayRef<kivo_VertexBinding__ref> bindings = vertexFormat->getBindings();
    const int32_t n = bindings ? bindings->length : 0;
    for (int32_t i = 0; i < n; ++i) {
      kivo_VertexBinding* binding = (*bindings)[i].get();
      // A null binding is skipped but keeps its index, because offsets and bindings run in
      // parallel.
      if (!binding) continue;
      // The type is looked up before the semantic is examined, so a bad type throws even for a
      // semantic that the switch ignores.
      const int32_t type = entry(VERTEX_TYPE, binding->type);
      const int32_t offset = vertexOffset + offsets->at(i);
      switch (binding->semantic) {
        case 0:
          vertexBuffer->vertexPointer(binding->componentCount, type, stride, offset);
          break;
        case 2:
          vertexBuffer->colorPointer(binding->componentCount, type, stride, offset);
          native_gl_enable_client_state(GL_COLOR_ARRAY_);
          break;
        case 3:
          vertexBuffer->texCoordPointer(binding->componentCount, type, stride, offset);
          native_gl_enable_client_state(GL_TEXTURE_COORD_ARRAY_);
          break;
        default:
          break;
      }
      // Bit n stands for semantic n, so a colour array (semantic 2) sets the value 4 that the draw
      // methods test. The range check keeps the shift defined.
      if (binding->semantic >= 0 && binding->semantic < 32) mask |= 1 << binding->semantic;
    }
  }
  enabledAttributes = mask;
}

// The flush must come first: it may load the identity matrix and mark the colour invalid, and the
// two steps after it repair exactly that.
void kivo_Graphics3D::prepareDirectDraw() {
  flushBatch();
  if (!modelViewLoaded) loadModelView();
  if (colorInvalid) {
    colorInvalid = 0;
    native_gl_color4ub((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, (color >> 24) & 0xFF);
  }
}

void kivo_Graphics3D::drawArrays(int32_t mode, int32_t first, int32_t count) {
  // Before the vertexDirty test, because a flush sets that flag; the other way round, the draw
  // would read the batch's arrays.
  if (batching) prepareDirectDraw();
  if (vertexDirty) bindVertices();
  // After a draw with a colour array GL's current colour is undefined. Bit 4 records this, so the
  // next setColor sends its colour even if it is unchanged.
  colorInvalid |= enabledAttributes & 4;
  native_gl_draw_arrays(mode, first, count);
}

void kivo_Graphics3D::drawElements(int32_t mode, int32_t first, int32_t count) {
  if (batching) prepareDirectDraw();
  if (indexDirty) {
    indexDirty = false;
    if (indexBuffer) indexBuffer->bind();
  }
  if (vertexDirty) bindVertices();
  colorInvalid |= enabledAttributes & 4;
  if (!indexBuffer) return;
  // The shift is the index size as a power of two: for 0x1403, (0x1403 >> 1) & 3 = 1, so first = 6
  // becomes a byte offset of 12.
  indexBuffer->drawElements(mode, count, indexType, indexOffset + (first << ((indexType >> 1) & 3)));
}

// The last two arguments are ignored; the draw is the same as without them.
void kivo_Graphics3D::drawElements(int32_t mode, int32_t first, int32_t count, int32_t, int32_t) {
  drawElements(mode, first, count);
}

// Accepts positions with texture coordinates in either case, and plain positions only when no
// texture is bound, since a textured batch needs coordinates for each vertex.
bool kivo_Graphics3D::canBatch(const kivo_VertexFormat* format, bool textured) const noexcept {
  if (format != kivo_VertexFormat::P2X_T2X.get() && (textured || format != kivo_VertexFormat::P2X.get())) {
    return false;
  }
  // Placed on the CPU in 2D: z and w must come out as 0 and 1.
  const float* m = modelView->m;
  // Input vertices have z = 0, so m[10] and m[14] cannot matter and are not tested. Matrices from
  // setTranslation and setTransform pass, as those methods leave the last two rows as identity;
  // one from setMatrix may fail, and its draws then go direct.
  return m[8] == 0.0f && m[9] == 0.0f && m[11] == 0.0f && m[12] == 0.0f && m[13] == 0.0f && m[15] == 1.0f;
}

bool kivo_Graphics3D::batchesQuad(const kivo_Buffer* buffer) const noexcept {
  return batching && buffer && canBatch(buffer->getFormat(), boundTexture != nullptr);
}

// data has to hold the same vertices as buffer: the batch reads data, while the direct draw reads
// the buffer, and either may be taken.
void kivo_Graphics3D::drawQuad(kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex) {
  if (gatherQuads(buffer, data, firstVertex, 1)) return;
  setVertexBuffer(buffer, 0);
  drawArrays(GL_TRIANGLE_STRIP_, firstVertex, 4);
}

// Makes room for vertices of one kind and returns where to write them. The caller must fill the
// whole room before the next call, which may flush the batch or move it to a larger array.
uint8_t* kivo_Graphics3D::reserveBatch(int32_t kind, int32_t vertices) {
  // One flush makes one GL call, so a batch holds a single kind. The limit keeps the highest index
  // at 65535, which still fits 16 bits.
  if (batchVertexCount > 0 && (kind != batchKind || batchVertexCount + vertices > MAX_BATCH_VERTICES)) flushBatch();
  if (batchVertexCount == 0) {
    batchKind = kind;
    // Registered with the first vertex and removed by the flush, so the hook is set just while
    // something is waiting.
    native_gl_set_pending_draws(&kivo_Graphics3D::flushPending);
  }
  const int32_t needed = (batchVertexCount + vertices) * BATCH_SLOTS;
  if (!batchVertices || batchVertices->length < needed) {
    // Starts with room for 128 vertices and doubles: the 33rd quad needs 132, which makes it 256.
    // The array is kept after a flush, so later batches reuse it.
    int32_t room = batchVertices ? batchVertices->length / BATCH_SLOTS : FIRST_BATCH_VERTICES / 2;
    while (room * BATCH_SLOTS < needed) room *= 2;
    ArrayRef<float> grown = Array<float>::make(room * BATCH_SLOTS);
    if (batchVertices) {
      std::memcpy(grown->data, batchVertices->data, static_cast<size_t>(batchVertexCount) * BATCH_STRIDE);
    }
    batchVertices = grown;
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(batchVertices->data) + static_cast<size_t>(batchVertexCount) * BATCH_STRIDE;
  batchVertexCount += vertices;
  return out;
}

namespace {

// Places one vertex of `ints` 16.16 values (x, y[, u, v]) by the 2D part of m into the batch.
inline void putVertex(uint8_t* out, const int32_t* src, const float* m, bool textured, const uint8_t rgba[4]) {
  const float x = static_cast<float>(src[0]) * FIXED_TO_FLOAT;
  const float y = static_cast<float>(src[1]) * FIXED_TO_FLOAT;
  // The matrix is row by row, with the translation in m[3] and m[7]. Placing vertices here lets
  // quads with different transforms share one draw.
  const float placed[2] = {m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
  std::memcpy(out, placed, 8);
  // Without a texture, bytes 8 to 15 keep whatever was there; the flush turns the texture
  // coordinate array off for those kinds, so they are not read.
  if (textured) {
    // Exact: GL turns 16.16 into float the same way.
    const float uv[2] = {static_cast<float>(src[2]) * FIXED_TO_FLOAT, static_cast<float>(src[3]) * FIXED_TO_FLOAT};
    std::memcpy(out + 8, uv, 8);
  }
  std::memcpy(out + 16, rgba, 4);
}

}  // namespace

// Tells whether the vertices can be taken from data. The sum and product are 64-bit, so a huge
// count fails the length test instead of wrapping round. With 4 ints to a vertex, one quad from
// vertex 4 needs (4 + 4) * 4 = 32 ints.
bool kivo_Graphics3D::gatherable(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex,
                                 int64_t vertices) const noexcept {
  const kivo_VertexFormat* format = buffer ? buffer->getFormat() : nullptr;
  const int32_t ints = format ? format->getStride() / 4 : 0;
  return batching && data && canBatch(format, boundTexture != nullptr) && firstVertex >= 0 && vertices >= 0 &&
         (firstVertex + vertices) * ints <= data->length;
}

// Returns false with nothing gathered when the caller must draw directly. Zero quads count as
// gathered.
bool kivo_Graphics3D::gatherQuads(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex,
                                  int32_t quads) {
  if (!gatherable(buffer, data, firstVertex, 4 * static_cast<int64_t>(quads))) return false;
  const bool textured = boundTexture != nullptr;
  const int32_t ints = buffer->getFormat()->getStride() / 4;
  const float* m = modelView->m;
  // Stored in byte order r, g, b, a whatever the machine's endianness: 0xFF102030 becomes 10, 20,
  // 30, FF. As each vertex carries its colour, a colour change needs no flush.
  const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                           static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24)};
  const int32_t* src = data->data + firstVertex * ints;
  for (int32_t q = 0; q < quads; ++q) {
    // Reserved quad by quad, so a long run may be split by a flush at the vertex limit, between
    // quads and never inside one. The matrix and colour read above stay valid across it.
    uint8_t* out = reserveBatch(textured ? BATCH_TEXTURED_QUADS : BATCH_QUADS, 4);
    for (int32_t k = 0; k < 4; ++k, src += ints, out += BATCH_STRIDE) putVertex(out, src, m, textured, rgba);
  }
  return true;
}

bool kivo_Graphics3D::gatherLines(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t mode,
                                  int32_t firstVertex, int32_t count) {
  // Lines with a texture bound are left to the direct draw, as the line batch carries no texture
  // coordinates.
  if ((mode != GL_LINES_ && mode != GL_LINE_STRIP_) || boundTexture || !gatherable(buffer, data, firstVertex, count)) {
    return false;
  }
  const int32_t ints = buffer->getFormat()->getStride() / 4;
  const float* m = modelView->m;
  const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                           static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 24)};
  // A strip's segments become separate lines: GL draws each segment of a strip as its own line.
  const int32_t segments = mode == GL_LINES_ ? count / 2 : (count > 1 ? count - 1 : 0);
  const int32_t step = mode == GL_LINES_ ? 2 * ints : ints;
  const int32_t* src = data->data + firstVertex * ints;
  for (int32_t i = 0; i < segments; ++i, src += step) {
    uint8_t* out = reserveBatch(BATCH_LINES, 2);
    putVertex(out, src, m, false, rgba);
    putVertex(out + BATCH_STRIDE, src + ints, m, false, rgba);
  }
  return true;
}

void kivo_Graphics3D::drawLines(kivo_Buffer* buffer, const Array<int32_t>* data, int32_t mode, int32_t firstVertex,
                                int32_t count) {
  if (gatherLines(buffer, data, mode, firstVertex, count)) return;
  setVertexBuffer(buffer, 0);
  drawArrays(mode, firstVertex, count);
}

void kivo_Graphics3D::flushPending() {
  // The hook is a plain function without an object, so it goes through the instance, which may be
  // null.
  if (instance) instance->flushBatch();
}

void kivo_Graphics3D::flushBatch() {
  if (batchVertexCount == 0) return;
  // Hook and count are cleared before the GL calls below, so a flush started from within one of
  // them finds nothing to do and returns.
  native_gl_set_pending_draws(nullptr);
  const int32_t vertices = batchVertexCount;
  batchVertexCount = 0;
  const int32_t quads = vertices / 4;
  // The indices depend only on the number of quads, so they are kept and rebuilt just when a batch
  // exceeds them. For 100 quads n goes from 64 to 128, which takes 128 * 3 = 384 float slots for
  // 768 indices.
  if (batchKind != BATCH_LINES && quads > indexedQuads) {
    // Two triangles per quad in the order the strip makes them: (0, 1, 2), (2, 1, 3).
    int32_t n = indexedQuads > 0 ? indexedQuads : FIRST_BATCH_VERTICES / 4;
    while (n < quads) n *= 2;
    n = n < MAX_BATCH_VERTICES / 4 ? n : MAX_BATCH_VERTICES / 4;
    batchIndices = Array<float>::make(n * 3);  // six 16-bit indices in three float slots
    auto* idx = reinterpret_cast<uint16_t*>(batchIndices->data);
    for (int32_t q = 0; q < n; ++q) {
      const auto v = static_cast<uint16_t>(4 * q);
      const uint16_t six[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                               static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 3)};
      std::memcpy(idx + 6 * q, six, sizeof six);
    }
    indexedQuads = n;
  }
  // Client arrays: no buffer object may be bound to either target.
  kivo_BufferVBO::unbind(kivo_Buffer::ARRAY_BUFFER);
  kivo_BufferVBO::unbind(kivo_Buffer::ELEMENT_ARRAY_BUFFER);
  // The vertices are already placed, so the model view must not be applied again. Flushes in a row
  // load the identity once; modelViewLoaded is cleared so that a direct draw brings the real
  // matrix back.
  if (!identityLoaded) {
    // Not matrixArray: a flush can start inside a load that has already filled it.
    static const ArrayRef<float> IDENTITY = Array<float>::of(
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    native_gl_load_matrix(IDENTITY.get(), 0);
    identityLoaded = true;
    modelViewLoaded = false;
  }
  Array<float>* v = batchVertices.get();
  native_gl_vertex_pointer_array(2, GL_FLOAT_, BATCH_STRIDE, v, 0);
  native_gl_color_pointer_array(4, GL_UNSIGNED_BYTE_, BATCH_STRIDE, v, 16);
  native_gl_enable_client_state(GL_COLOR_ARRAY_);
  // Goes by batchKind, the state at gathering time, not by boundTexture, which bindTexture changes
  // before it calls GL.
  if (batchKind == BATCH_TEXTURED_QUADS) {
    native_gl_tex_coord_pointer_array(2, GL_FLOAT_, BATCH_STRIDE, v, 8);
    native_gl_enable_client_state(GL_TEXTURE_COORD_ARRAY_);
  } else {
    native_gl_disable_client_state(GL_TEXTURE_COORD_ARRAY_);
  }
  if (batchKind == BATCH_LINES) {
    native_gl_draw_arrays(GL_LINES_, 0, vertices);
  } else {
    native_gl_draw_elements_array(GL_TRIANGLES_, 6 * quads, GL_UNSIGNED_SHORT_, batchIndices.get(), 0);
  }
  // The next direct draw binds its own arrays and buffers again; GL's colour is now undefined.
  vertexDirty = true;
  indexDirty = true;
  colorInvalid = 1;
}

// A flag, not a count: a second beginBatch changes nothing, and one endBatch ends the batch.
void kivo_Graphics3D::beginBatch() { batching = true; }

void kivo_Graphics3D::endBatch() {
  flushBatch();
  batching = false;
  // Direct draws outside a batch skip prepareDirectDraw, so a matrix or colour held back during
  // the batch has to reach GL now.
  prepareDirectDraw();
}

kivo_Texture__ref kivo_Graphics3D::createTexture(int32_t width, int32_t height, int32_t format) {
  // The lookups come before the texture is generated, so a format outside 0 to 4 throws without
  // leaving a GL name behind.
  const int32_t internalFormat = entry(PIXEL_FORMAT, format);
  const int32_t pixelFormat = entry(PIXEL_FORMAT, format);
  const int32_t pixelType = entry(PIXEL_TYPE, format);
  const int32_t name = native_gl_gen_texture();
  // Set up on the second texture unit, so the binding on the first stays as boundTexture records
  // it. The first is made active again at the end.
  native_gl_active_texture(kivo_Texture::TEXTURE1);
  native_gl_bind_texture(kivo_Texture::TEXTURE_2D, name);
  native_gl_tex_parameter_i(kivo_Texture::TEXTURE_2D, kivo_Texture::MAG_FILTER, kivo_Texture::LINEAR);
  native_gl_tex_parameter_i(kivo_Texture::TEXTURE_2D, kivo_Texture::MIN_FILTER, kivo_Texture::LINEAR);
  native_gl_tex_parameter_i(kivo_Texture::TEXTURE_2D, kivo_Texture::WRAP_T, kivo_Texture::CLAMP_TO_EDGE);
  native_gl_tex_parameter_i(kivo_Texture::TEXTURE_2D, kivo_Texture::WRAP_S, kivo_Texture::CLAMP_TO_EDGE);
  native_gl_tex_image_2d(kivo_Texture::TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, pixelType,
                         nullptr);
  // In bytes: a 64 by 64 texture of format 3 takes 24 * 4096 / 8 = 12288.
  const int32_t size = entry(BITS_PER_PIXEL, format) * (width * height) / 8;
  kivo_TextureHandle::textureMemoryUsed += size;
  kivo_Texture__ref t = new kivo_Texture();
  t->handle->size = size;
  t->handle->name = static_cast<uint32_t>(name);
  t->height = height;
  t->format = format;
  t->width = width;
  native_gl_active_texture(kivo_Texture::TEXTURE0);
  return t;
}

void kivo_Graphics3D::setTranslation(int32_t x, int32_t y) {
  // The origin is added in float pixels after the conversion: an originX of 0.5 and x = 0x18000
  // give 2.0. setTransform and setMatrix add it too, so a new origin takes effect when one of the
  // three is next called.
  translationMatrix->m[3] = originX + static_cast<float>(x) * FIXED_TO_FLOAT;
  translationMatrix->m[7] = originY + static_cast<float>(y) * FIXED_TO_FLOAT;
  modelView = translationMatrix;
  modelViewChanged();
}

void kivo_Graphics3D::setTransform(const kivo_Transform2D* t) {
  float* m = transformMatrix->m;
  m[0] = static_cast<float>(t->a) * FIXED_TO_FLOAT;
  m[1] = static_cast<float>(t->b) * FIXED_TO_FLOAT;
  m[3] = originX + static_cast<float>(t->tx) * FIXED_TO_FLOAT;
  m[4] = static_cast<float>(t->c) * FIXED_TO_FLOAT;
  m[5] = static_cast<float>(t->d) * FIXED_TO_FLOAT;
  m[7] = originY + static_cast<float>(t->ty) * FIXED_TO_FLOAT;
  modelView = transformMatrix;
  modelViewChanged();
}

void kivo_Graphics3D::setMatrix(const kivo_math_Matrix4x* x) {
  matrix->setFromFixed(x);
  matrix->m[3] += originX;
  matrix->m[7] += originY;
  modelView = matrix;
  modelViewChanged();
}

// During a batch the load is put off, since gathered vertices read modelView directly; many
// transforms may then pass without a GL call.
void kivo_Graphics3D::modelViewChanged() {
  if (batching) {
    modelViewLoaded = false;
  } else {
    loadModelView();
  }
}

void kivo_Graphics3D::loadModelView() {
  modelView->toArray(matrixArray.get());
  native_gl_load_matrix(matrixArray.get(), 0);
  // Set after the load, because a flush started inside it loads the identity and sets both flags
  // the other way.
  modelViewLoaded = true;
  identityLoaded = false;
}

void kivo_Graphics3D::setOrtho(int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
  projection->setOrtho(static_cast<float>(l) * FIXED_TO_FLOAT, static_cast<float>(r) * FIXED_TO_FLOAT,
                       static_cast<float>(b) * FIXED_TO_FLOAT, static_cast<float>(t) * FIXED_TO_FLOAT,
                       static_cast<float>(n) * FIXED_TO_FLOAT, static_cast<float>(f) * FIXED_TO_FLOAT);
  loadProjection();
}

void kivo_Graphics3D::setFrustum(int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f) {
  projection->setFrustum(static_cast<float>(l) * FIXED_TO_FLOAT, static_cast<float>(r) * FIXED_TO_FLOAT,
                         static_cast<float>(b) * FIXED_TO_FLOAT, static_cast<float>(t) * FIXED_TO_FLOAT,
                         static_cast<float>(n) * FIXED_TO_FLOAT, static_cast<float>(f) * FIXED_TO_FLOAT);
  loadProjection();
}

void kivo_Graphics3D::resetProjection() {
  projection->setIdentity();
  loadProjection();
}

void kivo_Graphics3D::multiplyProjection(const kivo_math_Matrix4f* m) {
  // The product is written over its own left operand, so the multiply has to cope with that. m
  // ends up on the right and is applied to a vertex before the projection so far.
  projection->multiply(projection.get(), m);
  loadProjection();
}

void kivo_Graphics3D::multiplyMatrix(const kivo_math_Matrix4x* x) {
  fixedProduct->setFromFixed(x);
  multiplyProjection(fixedProduct.get());
}

// Forgets the scissor as well, because its GL box was worked out for the old rotation; the next
// setScissor is sent even for the same rectangle.
void kivo_Graphics3D::setRotation(float cos, float sin) {
  rotation->setRotationZ(cos, sin);
  scissorRect->set(0, 0, 0, 0);
  scissorKnown = false;
  loadProjection();
}

void kivo_Graphics3D::loadProjection() {
  native_gl_matrix_mode(GL_PROJECTION_);
  // The rotation is applied last and kept out of projection, so either can change without the
  // other being rebuilt.
  combined->multiply(rotation.get(), projection.get());
  combined->toArray(matrixArray.get());
  native_gl_load_matrix(matrixArray.get(), 0);
  // loadModelView and flushBatch load matrices without choosing a mode, so the model view mode
  // must be current whenever this returns.
  native_gl_matrix_mode(GL_MODELVIEW_);
}

void kivo_Graphics3D::checkError() {
  static const lang_String__ref GL_ERROR_CONTEXT = lang_String::literal(u"GL error");
  const int32_t error = native_gl_get_error();
  if (error != 0) reportErrors(error, GL_ERROR_CONTEXT.get());
}

void kivo_Graphics3D::checkError(lang_String* where) {
  static const lang_String__ref GL_ERROR_AT = lang_String::literal(u"GL error at ");
  const int32_t error = native_gl_get_error();
  if (error == 0) return;
  lang_String__ref context = where ? GL_ERROR_AT->concat(where) : GL_ERROR_AT;
  reportErrors(error, context.get());
}

// Prints the context once, then one name per error. The first error has already been taken from GL
// by the caller, so it is printed before the next is fetched, and it counts towards the 64.
void kivo_Graphics3D::reportErrors(int32_t error, lang_String* context) {
  if (context) native_print_line(context);
  // Bounded: a lost context can report errors for ever.
  for (int i = 0; error != 0 && i < 64; ++i) {
    native_print_line(errorName(error).get());
    error = native_gl_get_error();
  }
}

lang_String__ref kivo_Graphics3D::errorName(int32_t error) {
  static const lang_String__ref NO_ERROR_NAME = lang_String::literal(u"no error");
  static const lang_String__ref INVALID_ENUM_NAME = lang_String::literal(u"invalid enum");
  static const lang_String__ref INVALID_VALUE_NAME = lang_String::literal(u"invalid value");
  static const lang_String__ref INVALID_OPERATION_NAME = lang_String::literal(u"invalid operation");
  static const lang_String__ref STACK_OVERFLOW_NAME = lang_String::literal(u"stack overflow");
  static const lang_String__ref STACK_UNDERFLOW_NAME = lang_String::literal(u"stack underflow");
  static const lang_String__ref OUT_OF_MEMORY_NAME = lang_String::literal(u"out of memory");
  static const lang_String__ref UNKNOWN_ERROR_NAME = lang_String::literal(u"unknown error");
  switch (error) {
    case 0: return NO_ERROR_NAME;
    case 0x500: return INVALID_ENUM_NAME;
    case 0x501: return INVALID_VALUE_NAME;
    case 0x502: return INVALID_OPERATION_NAME;
    case 0x503: return STACK_OVERFLOW_NAME;
    case 0x504: return STACK_UNDERFLOW_NAME;
    case 0x505: return OUT_OF_MEMORY_NAME;
    default: return UNKNOWN_ERROR_NAME;
  }
}
