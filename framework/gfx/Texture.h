#pragma once
// One GL ES 2D texture: size, pixel format (0 alpha, 1 luminance, 2 luminance-alpha, 3 RGB,
// 4 RGBA) and filter. Textures are changed on texture unit 1 and drawn on unit 0, so a change
// never disturbs the texture bound for drawing. Made by kivo_Graphics3D::createTexture.

#include "framework/gfx/TextureHandle.h"

KV_REF(kivo_Texture);

class kivo_Texture : public lang_Object {
  KV_CLASS(kivo_Texture, lang_Object)

 public:
  static constexpr int32_t TEXTURE_2D = 3553;
  static constexpr int32_t TEXTURE0 = 33984;
  static constexpr int32_t TEXTURE1 = 33985;
  static constexpr int32_t MAG_FILTER = 10240;
  static constexpr int32_t MIN_FILTER = 10241;
  static constexpr int32_t WRAP_S = 10242;
  static constexpr int32_t WRAP_T = 10243;
  static constexpr int32_t NEAREST = 9728;
  static constexpr int32_t LINEAR = 9729;
  static constexpr int32_t CLAMP_TO_EDGE = 33071;

  kivo_Texture();
  // Deletes the GL texture (through its handle).
  void dispose() override;
  // The GL name; 0 once disposed.
  int32_t hashCode() override;

  int32_t getWidth() const noexcept { return width; }
  int32_t getHeight() const noexcept { return height; }
  int32_t getFormat() const noexcept { return format; }
  int32_t getFilter() const noexcept { return filter; }
  uint32_t getName() const noexcept { return handle->name; }
  kivo_TextureHandle* getHandle() const noexcept { return handle.get(); }
  bool isDisposed() const noexcept { return handle->name == 0; }

  // Binds on unit 1 for a change; unbindAfterUpdate unbinds there and makes unit 0 active.
  void bindForUpdate();
  void unbindAfterUpdate();
  // Sets the minification and magnification filter; no GL call when it is unchanged.
  void setFilter(int32_t filter);

 private:
  friend class kivo_Graphics3D;

  kivo_TextureHandle__ref handle;
  int32_t format = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t wrapS = CLAMP_TO_EDGE;
  int32_t wrapT = CLAMP_TO_EDGE;
  int32_t filter = LINEAR;
};
