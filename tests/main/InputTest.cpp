/*
 * Feeds scripted input to a kv_InputState and compares, frame by frame, the calls it delivers.
 * run() plays a list of Step values into one state, and each Frame step makes that state deliver
 * its keys and then its touches to a Recorder, whose texts become one inner list of the result.
 * Input placed after the last Frame step is therefore never observed. Two further tables check
 * keyForSymbol and kv_density, which need no such state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/Input.h"
#include "native/platform/screen.h"

namespace {

// Records what a frame delivers, one text per call.
struct Recorder : kv_InputState::Sink {
  void keyPressed(int32_t key) override { calls.push_back("press " + std::to_string(key)); }
  void keyReleased(int32_t key) override { calls.push_back("release " + std::to_string(key)); }
  // Only slot 0 of the coordinate arrays is recorded, whichever contact changed. That is why
  // contact 9, put down at 3,4, is expected as "@0,0": it lands in another slot and slot 0 still
  // holds its reset value.
  void dispatchInput(int32_t prev, int32_t mask, Array<int32_t>* xs, Array<int32_t>* ys) override {
    calls.push_back("touch " + std::to_string(prev) + "->" + std::to_string(mask) + " @" + std::to_string((*xs)[0]) +
                    "," + std::to_string((*ys)[0]));
  }
  std::vector<std::string> calls;
};

// One step of a sequence: an input, or "frame" to run the frame's delivery.
struct Step {
  // The kind decides what a, b and c mean: contact id, x and y for Down, Move and Up; symbol and
  // flags for Key; x, y and pressed for Pointer; the key number for Nav. Frame and Pause use none
  // of them.
  enum Kind { Frame, Down, Move, Up, Key, Pointer, Nav, Pause } kind;
  int a = 0, b = 0, c = 0;
};

std::vector<std::vector<std::string>> run(const std::vector<Step>& steps) {
  kv_InputState in;
  // Each sequence starts from its own reset state, so no contact or key held at the end of one
  // case reaches the next.
  in.reset();
  Recorder r;
  std::vector<std::vector<std::string>> frames;
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Frame:
        // Cleared before delivery so the list holds this frame's calls alone. A frame that
        // delivers nothing still pushes an empty list, which the tables write as {}.
        r.calls.clear();
        // Keys go before touches, and the expected lists depend on it: the pause case wants "press
        // 3" ahead of "touch 0->1 @9,9" in the same frame.
        in.deliverKeys(r);
        in.deliverTouches(r);
        frames.push_back(r.calls);
        break;
      // A first contact and a move are the same call. The difference shows in the previous mask:
      // 0->1 when the finger lands, 1->1 when it was already down.
      case Step::Down:
      case Step::Move:
        in.touch(s.a, s.b, s.c, true);
        break;
      case Step::Up:
        in.touch(s.a, s.b, s.c, false);
        break;
      case Step::Key:
        in.keyboard(s.a, s.b);
        break;
      case Step::Pointer:
        in.pointer(s.a, s.b, s.c);
        break;
      case Step::Nav:
        in.setKey(s.a);
        break;
      case Step::Pause:
        in.releaseAll();
        break;
    }
  }
  return frames;
}

using Frames = std::vector<std::vector<std::string>>;
const Step F{Step::Frame};

TEST(InputTest, EventSequencesBecomeFrameCalls) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Frames expected;
  };
  // Every F in the steps needs one inner list in the expected value. Masks carry one bit per
  // contact: fingers 0 and 1 give 3, lifting 0 leaves 2, lifting 1 leaves 0. Contact 9 becomes
  // slot 1, so its mask is 2. Character keys are 0x10000 plus the code, so Return (13) reads 65549
  // and 'a' (97) reads 65633. A quick tap of a navigation key is spread over two frames, while
  // characters deliver press and release in the same one.
  const Case cases[] = {
      {"touch, move, lift",
       {{Step::Down, 0, 10, 20}, F, {Step::Move, 0, 11, 21}, F, {Step::Up, 0, 12, 22}, F, F},
       {{"touch 0->1 @10,20"}, {"touch 1->1 @11,21"}, {"touch 1->0 @12,22"}, {}}},
      {"two fingers, first lifted, then the second: one final dispatch, none after",
       {{Step::Down, 0, 1, 1}, {Step::Down, 1, 5, 5}, F, {Step::Up, 0, 1, 1}, F, {Step::Up, 1, 5, 5}, F, F},
       {{"touch 0->3 @1,1"}, {"touch 3->2 @1,1"}, {"touch 2->0 @1,1"}, {}}},
      {"a tap between two frames still gives down then up",
       {F, {Step::Down, 0, 7, 8}, {Step::Up, 0, 7, 8}, F, F, F},
       {{}, {"touch 0->1 @7,8"}, {"touch 1->0 @7,8"}, {}}},
      {"contact ids wrap at 8",
       {{Step::Down, 9, 3, 4}, F},
       {{"touch 0->2 @0,0"}}},
      {"pointer sets the mask to exactly 1",
       {{Step::Down, 2, 1, 1}, F, {Step::Pointer, 30, 40, 1}, F, {Step::Pointer, 30, 40, 0}, F},
       {{"touch 0->4 @0,0"}, {"touch 4->1 @30,40"}, {"touch 1->0 @30,40"}}},
      {"Escape held: back pressed in one frame, released the next, nothing at key-up",
       {{Step::Key, KEYCODE_ESCAPE, KEY_DOWN}, F, F, {Step::Key, KEYCODE_ESCAPE, KEY_DOWN | KEY_REPEAT}, F,
        {Step::Key, KEYCODE_ESCAPE, 0}, F},
       {{"press 2"}, {"release 2"}, {}, {}}},
      {"keys tapped between two frames still give a press then a release",
       {F, {Step::Key, KEYCODE_ESCAPE, KEY_DOWN}, {Step::Key, KEYCODE_ESCAPE, 0}, {Step::Key, KEYCODE_UP, KEY_DOWN},
        {Step::Key, KEYCODE_UP, 0}, F, F, F},
       {{}, {"press 2", "press 3"}, {"release 2", "release 3"}, {}}},
      {"a held arrow let go and pressed again before a frame stays held",
       {{Step::Key, KEYCODE_DOWN, KEY_DOWN}, F, {Step::Key, KEYCODE_DOWN, 0}, {Step::Key, KEYCODE_DOWN, KEY_DOWN}, F,
        {Step::Key, KEYCODE_DOWN, 0}, F},
       {{"press 4"}, {}, {"release 4"}}},
      {"arrows are held keys",
       {{Step::Key, KEYCODE_LEFT, KEY_DOWN}, F, F, {Step::Key, KEYCODE_LEFT, 0}, F},
       {{"press 5"}, {}, {"release 5"}}},
      {"navigator swipe down and back",
       {{Step::Nav, 1}, {Step::Nav, 2}, F, F},
       {{"press 1", "press 2"}, {"release 1", "release 2"}}},
      {"characters: Return, repeat ignored, unmapped ignored",
       {{Step::Key, KEYCODE_RETURN, KEY_DOWN}, {Step::Key, KEYCODE_RETURN, KEY_DOWN | KEY_REPEAT},
        {Step::Key, 0xF0BE, KEY_DOWN}, F, {Step::Key, KEYCODE_RETURN, 0}, F},
       {{"press 65549"}, {"release 65549"}}},
      {"two characters before a frame are both delivered, in order",
       {{Step::Key, 'a', KEY_DOWN}, {Step::Key, 'a', 0}, {Step::Key, 'b', KEY_DOWN}, {Step::Key, 'b', 0}, F},
       {{"press 65633", "release 65633", "press 65634", "release 65634"}}},
      {"a pause lets go of held contacts and keys",
       {{Step::Down, 0, 9, 9}, {Step::Key, KEYCODE_UP, KEY_DOWN}, F, {Step::Pause}, F, F},
       {{"press 3", "touch 0->1 @9,9"}, {"release 3", "touch 1->0 @9,9"}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.steps), c.expected) << c.name;
  }
}

TEST(InputTest, KeySymbols) {
  struct Case {
    int32_t symbol, key;
  };
  // Printable symbols from 0x20 to 0x7E map to 0x10000 plus the symbol, and the neighbours 0x1F
  // and 0x7F map to 0, which marks both ends of the range. The Delete key has its own symbol,
  // distinct from plain 0x7F, and does give 0x1007F.
  const Case cases[] = {
      {KEYCODE_ESCAPE, 2}, {KEYCODE_UP, 3},         {KEYCODE_DOWN, 4},        {KEYCODE_LEFT, 5},
      {KEYCODE_RIGHT, 6},  {KEYCODE_RETURN, 0x1000D}, {KEYCODE_BACKSPACE, 0x10008}, {KEYCODE_DELETE, 0x1007F},
      {0x20, 0x10020},     {0x7E, 0x1007E},         {0x7F, 0},                {0x1F, 0},
      {0xF0BE, 0},         {0xE9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kv_InputState::keyForSymbol(c.symbol), c.key) << std::hex << c.symbol;
}

TEST(InputTest, Density) {
  struct Case {
    int32_t w, h, pw, ph, density;
  };
  // With the physical size in millimetres, 1024 * 25.4 / 153 is 169.998 and rounds to 170, while
  // 154 gives 168.9 and rounds to 169. A physical size of 0 yields 170 instead of a division by
  // zero. In the portrait row the width alone would give 600 * 25.4 / 90 = 169.3, so the expected
  // 170 shows that turning the screen must not change the result.
  const Case cases[] = {
      {1024, 600, 153, 90, 170}, {1024, 600, 154, 90, 169}, {1024, 600, 0, 0, 170}, {600, 1024, 90, 153, 170},
  };
  for (const Case& c : cases) EXPECT_EQ(kv_density(c.w, c.h, c.pw, c.ph), c.density) << c.pw << "x" << c.ph;
}

}  // namespace
