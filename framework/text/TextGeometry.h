#pragma once
// Laid-out, drawable text: a font makes one, the caller gives it text and draws it as often as it
// likes. Anchor bits of the draw calls, and the centring bit of setText, are those of images.

#include "framework/core/Base.h"
#include "framework/text/buffer/TextBuffer.h"

KV_REF(kivo_TextGeometry);
KV_REF(kivo_Font);
class kivo_Transform2D;

class kivo_TextGeometry : public kivo_Base {
  KV_CLASS(kivo_TextGeometry, kivo_Base)

 public:
  static constexpr int32_t ANCHOR_RIGHT = 2;
  static constexpr int32_t ANCHOR_BOTTOM = 8;
  static constexpr int32_t ANCHOR_HCENTER = 16;
  static constexpr int32_t ANCHOR_VCENTER = 32;

  explicit kivo_TextGeometry(kivo_Font* font);
  ~kivo_TextGeometry() override;

  virtual int32_t getWidth() = 0;
  virtual int32_t getHeight() = 0;
  virtual void setColor(int32_t argb) = 0;
  void setColorRaw(int32_t argb) { setColor(argb); }
  // Stores the colour premultiplied by its alpha (alpha 0 when additive) and returns it.
  virtual int32_t setColorPremultiplied(int32_t argb, bool additive) = 0;
  // t places the text's top-left corner.
  virtual void draw(const kivo_Transform2D* t) = 0;
  void drawTransformed(const kivo_Transform2D* t) { draw(t); }
  virtual void drawAt(int32_t x, int32_t y, int32_t anchor) = 0;
  // Turns and scales the text by t about its anchor point, then puts that point at (x, y).
  virtual void drawTransformed(int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t) = 0;
  void drawAnchored(int32_t x, int32_t y, int32_t anchor, const kivo_Transform2D* t) { drawTransformed(x, y, anchor, t); }
  virtual kivo_TextGeometry* setText(Array<uint16_t>* chars, int32_t offset, int32_t length, int32_t flags) = 0;

  static void setTextFromBuffer(kivo_TextGeometry* geometry, kivo_TextBuffer* buffer, int32_t flags);
  // Goes through the font's shared scratch buffer.
  static void setTextFromString(kivo_TextGeometry* geometry, lang_String* text, int32_t flags);

  kivo_Font* getFont() const noexcept { return font.get(); }

 protected:
  kivo_Font__ref font;
};
