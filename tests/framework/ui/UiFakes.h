#pragma once
// Stand-ins for the toolkit's tests: a widget that records what reaches it, a fixed-width font
// whose geometries record their layouts and draws, and a listener that records events.

#include <string>
#include <vector>

#include "framework/gfx/Graphics2D.h"
#include "framework/text/Font.h"
#include "framework/ui/Composite.h"

namespace kv_test {

// Everything that reaches a recording widget or geometry, in order, as short strings.
using Log = std::vector<std::string>;

inline std::string call(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// A leaf with a fixed preferred size that records its calls and the hints it was measured with.
class RecordingWidget : public kivo_ui_Widget {
 public:
  RecordingWidget(int32_t prefW = 0, int32_t prefH = 0, bool canTouch = false) : prefW(prefW), prefH(prefH) {
    touchable = canTouch;
  }
  void layout() override { ++layouts; }
  void measure(kivo_Rectangle* size, int32_t w, int32_t h) override {
    hints.push_back({w, h});
    size->x = prefW;
    size->y = prefH;
  }
  void touchDown(int32_t px, int32_t py) override {
    log.push_back(call("down", px, py));
    kivo_ui_Widget::touchDown(px, py);
  }
  void touchUp(int32_t px, int32_t py) override {
    log.push_back(call("up", px, py));
    kivo_ui_Widget::touchUp(px, py);
  }
  void touchMove(int32_t px, int32_t py) override { log.push_back(call("move", px, py)); }
  void keyPressed(int32_t code) override { log.push_back("key" + std::to_string(code)); }
  void keyReleased(int32_t code) override { log.push_back("release" + std::to_string(code)); }
  void draw() override {
    ++draws;
    if (fill) {
      kivo_Graphics2D::instance->setColor(fill);
      kivo_Graphics2D::instance->fillRect(x, y, width, height);
    }
  }

  int32_t prefW, prefH;
  int32_t layouts = 0;
  int32_t draws = 0;
  int32_t fill = 0;  // a colour to paint the bounds with when drawn
  std::vector<std::pair<int32_t, int32_t>> hints;
  Log log;
};
KV_REF(RecordingWidget);

// A composite that counts its layout passes.
class CountingComposite : public kivo_ui_Composite {
 public:
  void layout() override {
    ++layouts;
    kivo_ui_Composite::layout();
  }
  int32_t layouts = 0;
};

class FakeFont;

// Lines of the fake font's fixed advance; records layouts and draws. Optionally paints its box
// white through kivo_Graphics2D when drawn, for pixel checks of draw order.
class FakeGeometry : public kivo_TextGeometry {
 public:
  explicit FakeGeometry(kivo_Font* f, int32_t advance, int32_t lineHeight, Log* log, bool paints)
      : kivo_TextGeometry(f), advance(advance), lineHeight(lineHeight), log(log), paints(paints) {}
  int32_t getWidth() override { return widest * advance; }
  int32_t getHeight() override { return lines * lineHeight; }
  void setColor(int32_t argb) override { color = argb; }
  int32_t setColorPremultiplied(int32_t argb, bool) override { return color = argb; }
  void draw(const kivo_Transform2D*) override {}
  void drawAt(int32_t x, int32_t y, int32_t anchor) override {
    if (log) log->push_back("text(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(anchor) + ")");
    lastX = x, lastY = y, lastAnchor = anchor;
    if (paints) {
      // The box at its anchor point, in canvas units (fillRect adds the translation again).
      kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
      const int32_t w = getWidth(), h = getHeight();
      x -= (anchor & ANCHOR_HCENTER) ? w / 2 : (anchor & ANCHOR_RIGHT) ? w : 0;
      y -= (anchor & ANCHOR_VCENTER) ? h / 2 : (anchor & ANCHOR_BOTTOM) ? h : 0;
      g->setColor(-1);
      g->fillRect(x - g->getTranslateX(), y - g->getTranslateY(), w, h);
    }
  }
  void drawTransformed(int32_t, int32_t, int32_t, const kivo_Transform2D*) override {}
  kivo_TextGeometry* setText(Array<uint16_t>* chars, int32_t offset, int32_t length, int32_t flags) override {
    text.assign(reinterpret_cast<const char16_t*>(chars ? chars->data + offset : nullptr), static_cast<size_t>(length));
    this->flags = flags;
    ++layouts;
    widest = 0, lines = 1;
    int32_t run = 0;
    for (char16_t c : text) {
      if (c == u'\n') {
        ++lines, run = 0;
      } else if (++run > widest) {
        widest = run;
      }
    }
    return this;
  }

  int32_t advance, lineHeight;
  Log* log;
  bool paints;
  std::u16string text;
  int32_t flags = -1, layouts = 0, widest = 0, lines = 0;
  int32_t color = 0, lastX = 0, lastY = 0, lastAnchor = -1;
};
KV_REF(FakeGeometry);

// Every character `advance` wide, lines `lineHeight` high.
class FakeFont : public kivo_Font {
 public:
  explicit FakeFont(int32_t advance = 10, int32_t lineHeight = 20, Log* log = nullptr, bool paints = false)
      : advance(advance), lineHeight(lineHeight), log(log), paints(paints) {
    spaceWidth = advance;
  }
  int32_t getHeight() override { return lineHeight; }
  int32_t charsWidth(Array<uint16_t>*, int32_t, int32_t length) override { return length * advance; }
  kivo_TextGeometry__ref createGeometry() override {
    FakeGeometry__ref g = new FakeGeometry(this, advance, lineHeight, log, paints);
    last = g.get();
    ++geometries;
    return g;
  }
  int32_t advance, lineHeight;
  Log* log;
  bool paints;
  int32_t geometries = 0;
  FakeGeometry* last = nullptr;  // not counted: the geometry holds the font
};
KV_REF(FakeFont);

// Records (code, source) of every event.
class Events : public kivo_EventListener {
 public:
  void handleEvent(int32_t code, lang_Object* source, lang_Object*) override { seen.push_back({code, source}); }
  std::vector<int32_t> codes() const {
    std::vector<int32_t> out;
    for (auto& e : seen) out.push_back(e.first);
    return out;
  }
  std::vector<std::pair<int32_t, lang_Object*>> seen;
};
KV_REF(Events);

}  // namespace kv_test
