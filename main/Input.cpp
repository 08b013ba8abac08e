/*
 * Collects input events between frames and hands them to a Sink as changes. The event methods
 * update the current masks, positions and character queue; deliverKeys and deliverTouches compare
 * the masks with those of the last delivery. Latches keep a press that ended before a frame could
 * see it.
 */
#include "main/Input.h"

#include <cmath>

#include "native/platform/screen.h"

kv_InputState::kv_InputState()
    : xs_(Array<int32_t>::borrow(touchX, CONTACTS)), ys_(Array<int32_t>::borrow(touchY, CONTACTS)) {}

int32_t kv_InputState::keyForSymbol(int32_t symbol) {
  switch (symbol) {
    case KEYCODE_ESCAPE:
      return 2;
    case KEYCODE_UP:
      return 3;
    case KEYCODE_DOWN:
      return 4;
    case KEYCODE_LEFT:
      return 5;
    case KEYCODE_RIGHT:
      return 6;
    case KEYCODE_RETURN:
      return 0x1000D;
    case KEYCODE_BACKSPACE:
      return 0x10008;
    case KEYCODE_DELETE:
      return 0x1007F;
    default:
      // Characters carry 0x10000 to stay apart from the small key numbers: 'A', 0x41, becomes
      // 0x10041.
      return symbol >= 0x20 && symbol <= 0x7E ? 0x10000 | symbol : 0;
  }
}

// Clears the previous masks too, so unlike releaseAll it leads to no releases.
void kv_InputState::reset() {
  keyState = previousKeyState = 0;
  keyDownSinceFrame_ = keyTapLatch_ = 0;
  touchMask = previousTouchMask = 0;
  downSinceFrame_ = tapLatch_ = 0;
  characters_.clear();
  for (int32_t i = 0; i < CONTACTS; ++i) touchX[i] = touchY[i] = 0;
}

void kv_InputState::pointer(int32_t x, int32_t y, int32_t buttons) {
  touchX[0] = x;
  touchY[0] = y;
  const bool down = buttons != 0;
  if (down && !(touchMask & 1)) downSinceFrame_ |= 1;
  // Latches a press that began and ended since the last delivery. If the last frame already saw
  // the contact down, the ordinary release suffices.
  if (!down && (touchMask & 1) && (downSinceFrame_ & 1) && !(previousTouchMask & 1)) tapLatch_ |= 1;
  // Replaces the whole mask, so other contacts end here as well.
  touchMask = down ? 1 : 0;
}

void kv_InputState::touch(int32_t id, int32_t x, int32_t y, bool down) {
  // Keeps the index within the eight contacts; id 8 shares slot 0.
  const int32_t i = id & 7, bit = 1 << i;
  touchX[i] = x;
  touchY[i] = y;
  if (down) {
    if (!(touchMask & bit)) downSinceFrame_ |= bit;
    touchMask |= bit;
  } else {
    // A contact that came and went between two frames still gives its down and its up.
    if ((touchMask & bit) && (downSinceFrame_ & bit) && !(previousTouchMask & bit)) tapLatch_ |= bit;
    touchMask &= ~bit;
  }
}

void kv_InputState::keyboard(int32_t symbol, int32_t flags) {
  // A held key gives one press, however often it repeats.
  if (flags & KEY_REPEAT) return;
  const int32_t key = keyForSymbol(symbol);
  if (key == 0) return;
  const bool down = (flags & KEY_DOWN) != 0;
  if (key < 0x10000) {
    const int32_t bit = 1 << key;
    if (down) {
      if (!(keyState & bit)) keyDownSinceFrame_ |= bit;
      keyState |= bit;
    } else {
      // A key tapped between two frames still gives its press, and its release the frame after.
      if ((keyState & bit) && (keyDownSinceFrame_ & bit) && !(previousKeyState & bit)) keyTapLatch_ |= bit;
      keyState &= ~bit;
    }
    return;
  }
  // Characters queue in order; none is lost to a second one before the frame.
  if (characters_.size() < MAX_CHARACTERS) characters_.emplace_back(key, down);
}

void kv_InputState::setKey(int32_t bit) {
  if (!(keyState & (1 << bit))) keyDownSinceFrame_ |= 1 << bit;
  keyState |= 1 << bit;
}

// The previous masks stay: with key 3 held, 8 against 0 yields its release.
void kv_InputState::releaseAll() {
  keyState = 0;
  keyDownSinceFrame_ = keyTapLatch_ = 0;
  touchMask = 0;
  downSinceFrame_ = tapLatch_ = 0;
  characters_.clear();
}

// Key 3 tapped between frames latches 8: this frame goes from 0 to 8 and presses, the next from 8
// to 0 and releases.
void kv_InputState::deliverKeys(Sink& sink) {
  const int32_t before = previousKeyState;
  const int32_t now = keyState | keyTapLatch_;
  keyTapLatch_ = keyDownSinceFrame_ = 0;
  previousKeyState = now;
  const int32_t changed = before ^ now;
  for (int32_t bit = 0; bit < 31; ++bit) {
    if (!(changed & (1 << bit))) continue;
    if (now & (1 << bit)) {
      sink.keyPressed(bit);
    } else {
      sink.keyReleased(bit);
    }
  }
  // Swipe down and back are a press in one frame and a release in the next.
  keyState &= ~((1 << 1) | (1 << 2));
  while (!characters_.empty()) {
    auto [code, down] = characters_.front();
    characters_.pop_front();
    if (down) {
      sink.keyPressed(code);
    } else {
      sink.keyReleased(code);
    }
  }
}

void kv_InputState::deliverTouches(Sink& sink) {
  const int32_t mask = touchMask | tapLatch_;
  tapLatch_ = 0;
  downSinceFrame_ = 0;
  // A held contact is dispatched every frame, moved or not; the frame after its release still
  // passes, with mask 0.
  if (mask == 0 && previousTouchMask == 0) return;
  sink.dispatchInput(previousTouchMask, mask, xs_.get(), ys_.get());
  previousTouchMask = mask;
}

int32_t kv_density(int32_t w, int32_t h, int32_t pw, int32_t ph) {
  if (pw + ph <= 0) return 170;
  const double pixels = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h);
  const double millimetres = std::sqrt(static_cast<double>(pw) * pw + static_cast<double>(ph) * ph);
  // Example: 300 x 400 pixels on 30 x 40 mm is 500 pixels over 50 mm, or 1.9685 inches, giving
  // 254.
  return static_cast<int32_t>(pixels / (millimetres * 0.0393700787) + 0.5);
}
