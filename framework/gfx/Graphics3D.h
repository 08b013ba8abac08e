#pragma once
// The one object through which every frame reaches GL ES 1.x. It caches the state the framework
// changes (buffers, client arrays, texture, colour, blending, scissor, clear colour) and makes no
// GL call when a setter's value is unchanged; buffer bindings are applied at the next draw.
// It assumes it alone changes GL state. Main thread only.
//
// Between beginBatch and endBatch (a frame), quads drawn through drawQuad and lines drawn through
// drawLines are gathered into one client vertex array, placed by the model-view matrix on the
// CPU, and drawn by one call per run of one kind (textured quads, plain quads, lines) when any
// other GL call comes (a state change, a direct draw, a texture upload) or at endBatch. Colour
// and model-view changes then reach GL only when a direct draw needs them.

#include "framework/gfx/Buffer.h"
#include "framework/gfx/Rectangle.h"
#include "framework/gfx/Texture.h"
#include "framework/math/Matrix4f.h"
#include "framework/math/Matrix4x.h"
#include "framework/math/Transform2D.h"

KV_REF(kivo_Graphics3D);

class kivo_Graphics3D : public lang_Object {
  KV_CLASS(kivo_Graphics3D, lang_Object)

 public:
  // Blending modes (kivo_Blending).
  static constexpr int32_t BLEND_OPAQUE = 0;
  static constexpr int32_t BLEND_ADDITIVE = 1;
  static constexpr int32_t BLEND_ALPHA = 2;
  static constexpr int32_t BLEND_PREMULTIPLIED = 3;
  static constexpr int32_t BLEND_MULTIPLY = 4;
  // Image formats (kivo_ImageFormat).
  static constexpr int32_t FORMAT_ALPHA = 0;
  static constexpr int32_t FORMAT_LUMINANCE = 1;
  static constexpr int32_t FORMAT_LUMINANCE_ALPHA = 2;
  static constexpr int32_t FORMAT_RGB = 3;
  static constexpr int32_t FORMAT_RGBA = 4;

  static kivo_Graphics3D__ref instance;

  // Makes a new instance for the current GL context and sets its GL state up.
  static void init();
  void initGL();

  void setColor(int32_t argb);
  void setBlending(int32_t mode);
  void setScissorEnabled(bool on);
  // Screen pixels, GL's bottom-left origin; turned by the screen rotation before it reaches GL.
  void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);
  // Clears colour and depth (within the scissor when it is on).
  void clear(int32_t argb);
  // Null turns texturing off.
  void bindTexture(kivo_Texture* texture);

  kivo_Buffer__ref createVertexBuffer(kivo_VertexFormat* format, int32_t size, bool dynamic);
  kivo_Buffer__ref createIndexBuffer(int32_t size, bool dynamic);
  void setVertexBuffer(kivo_Buffer* buffer, int32_t byteOffset);
  void setIndexBuffer(kivo_Buffer* buffer, int32_t byteOffset);
  void drawArrays(int32_t mode, int32_t first, int32_t count);
  // Draws count 16-bit indices from index `first` of the index buffer.
  void drawElements(int32_t mode, int32_t first, int32_t count);
  void drawElements(int32_t mode, int32_t first, int32_t count, int32_t lowestVertex, int32_t vertexCount);

  // Draws vertices firstVertex..firstVertex + 3 of a P2X or P2X_T2X buffer as a triangle strip.
  // `data` holds the buffer's contents (16.16 ints), so the quad can join the batch.
  void drawQuad(kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex);
  // Inside a batch, gathers `quads` quads of four vertices each (drawn as the triangles
  // (0, 1, 2), (2, 1, 3) of each) from vertex firstVertex of `data`, the contents of a P2X_T2X
  // or P2X buffer, and returns true; false when they cannot join the batch (no batch, another
  // format, a model-view that is not 2D): the caller then draws them itself.
  bool gatherQuads(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex, int32_t quads);
  // Draws `count` vertices from firstVertex of an untextured P2X buffer as GL_LINES or
  // GL_LINE_STRIP (mode); `data` holds the buffer's contents, so inside a batch the lines join it.
  void drawLines(kivo_Buffer* buffer, const Array<int32_t>* data, int32_t mode, int32_t firstVertex, int32_t count);
  // gatherQuads for lines: false when they cannot join the batch (also another mode or a bound
  // texture).
  bool gatherLines(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t mode, int32_t firstVertex,
                   int32_t count);
  // True when drawQuad would gather a quad of this buffer now rather than draw from it.
  bool batchesQuad(const kivo_Buffer* buffer) const noexcept;
  void beginBatch();
  // Issues what was gathered and leaves GL's colour and matrices as the setters asked.
  void endBatch();
  void flushBatch();
  bool isBatching() const noexcept { return batching; }

  // A texture of that size and format without pixels, its memory booked.
  kivo_Texture__ref createTexture(int32_t width, int32_t height, int32_t format);

  // Model-view matrices (16.16 arguments).
  void setTranslation(int32_t x, int32_t y);
  void resetTranslation() { setTranslation(0, 0); }
  void setTransform(const kivo_Transform2D* t);
  void setMatrix(const kivo_math_Matrix4x* m);
  void loadModelView();
  // Projections (16.16 arguments).
  void setOrtho(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t near, int32_t far);
  void setFrustum(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t near, int32_t far);
  void resetProjection();
  void multiplyProjection(const kivo_math_Matrix4f* m);
  // Multiplies a 16.16 matrix into the projection.
  void multiplyMatrix(const kivo_math_Matrix4x* m);
  void setRotation(float cos, float sin);
  void loadProjection();

  // Prints every pending GL error by name after a context line; nothing when there is none.
  void checkError();
  void checkError(lang_String* where);
  void reportErrors(int32_t error, lang_String* context);
  static lang_String__ref errorName(int32_t error);

  lang_String* getRendererName() const noexcept { return rendererName.get(); }
  int32_t getColor() const noexcept { return color; }
  int32_t getBlending() const noexcept { return blending; }
  bool isScissorEnabled() const noexcept { return scissorEnabled; }
  kivo_Texture* getBoundTexture() const noexcept { return boundTexture.get(); }
  const kivo_math_Matrix4f* getProjection() const noexcept { return projection.get(); }
  const kivo_math_Matrix4f* getModelView() const noexcept { return modelView.get(); }

 private:
  kivo_Graphics3D();
  ~kivo_Graphics3D() override;
  void bindVertices();
  // Inside a batch: what a direct draw needs of the deferred colour and matrix.
  void prepareDirectDraw();
  // Loads the model-view now, or marks it for the next direct draw inside a batch.
  void modelViewChanged();
  bool canBatch(const kivo_VertexFormat* format, bool textured) const noexcept;
  bool gatherable(const kivo_Buffer* buffer, const Array<int32_t>* data, int32_t firstVertex,
                  int64_t vertices) const noexcept;
  // Room for `vertices` more vertices of a batch of that kind (a batch of another kind, or a full
  // one, is issued first); returns where they go.
  uint8_t* reserveBatch(int32_t kind, int32_t vertices);
  static void flushPending();

  lang_String__ref rendererName;
  int32_t indexOffset = 0;
  kivo_Buffer__ref indexBuffer;
  int32_t indexType = 0;
  int32_t vertexOffset = 0;
  kivo_Buffer__ref vertexBuffer;
  kivo_VertexFormat__ref vertexFormat;
  int32_t enabledAttributes = 0;
  bool indexDirty = false;
  bool vertexDirty = false;
  int32_t blending = 0;
  int32_t clearColor = 0;
  bool scissorEnabled = false;
  kivo_Rectangle__ref scissorRect;
  // False until glScissor has been called for this context (or the rotation changed).
  bool scissorKnown = false;
  int32_t color = -1;
  int32_t colorInvalid = 0;
  kivo_Texture__ref boundTexture;
  float originX = 0.0f;
  float originY = 0.0f;
  kivo_math_Matrix4f__ref modelView;
  kivo_math_Matrix4f__ref translationMatrix;
  kivo_math_Matrix4f__ref transformMatrix;
  kivo_math_Matrix4f__ref matrix;
  kivo_math_Matrix4f__ref projection;
  ArrayRef<float> matrixArray;
  kivo_math_Matrix4f__ref combined;
  kivo_math_Matrix4f__ref rotation;
  kivo_math_Matrix4f__ref fixedProduct;  // multiplyMatrix's operand, made once

  bool batching = false;
  // GL holds modelView; GL holds the identity a batch draw loaded.
  bool modelViewLoaded = true;
  bool identityLoaded = false;
  // What the gathered vertices draw: quads with or without texture, or lines.
  static constexpr int32_t BATCH_TEXTURED_QUADS = 0, BATCH_QUADS = 1, BATCH_LINES = 2;
  int32_t batchKind = BATCH_TEXTURED_QUADS;
  int32_t batchVertexCount = 0;
  int32_t indexedQuads = 0;
  ArrayRef<float> batchVertices;
  ArrayRef<float> batchIndices;
};
