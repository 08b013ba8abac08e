// The gallery: its record, the carousel's keys, drags and taps, the placement and perspective
// matrices against a double-precision reference, and one drawn frame.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SocialFixture.h"
#include "framework/gfx/Graphics2D.h"
#include "social/Gallery.h"

namespace {

using kv_test::SocialFixture;

constexpr int32_t ONE = social_Gallery::ONE;

struct GalleryApplication : kv_test::SocialApplication {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (classId == social_Gallery::CLASS_ID) return new social_Gallery();
    return kv_test::SocialApplication::createDatum(classId);
  }
};

class GalleryTest : public SocialFixture {
 protected:
  void SetUp() override {
    SocialFixture::SetUp();
    if (HasFatalFailure()) return;
    app = new GalleryApplication();
    app->setCurrentActivity(home.get());
    kivo_Graphics2D::init();
    // Every picture item is the build's first story picture (a 256 x 256 page).
    kivo_util_Assets::pictureNames = Array<lang_String__ref>::make(2 * 30);
    for (lang_String__ref& name : *kivo_util_Assets::pictureNames) name = lang_String::fromUtf8("story_a.png");
  }
  void TearDown() override {
    kivo_Graphics2D::instance = nullptr;
    SocialFixture::TearDown();
  }
  // A gallery of n cards linking to https://a.test/<i>, read from the data file.
  social_Gallery* make(int n) {
    std::string yaml = "gallery: {class: Gallery, cards: [";
    for (int i = 0; i < n; ++i) {
      yaml += std::string(i ? ", " : "") + "['https://a.test/" + std::to_string(i) + "', k" + std::to_string(i) +
              ", 24, Card " + std::to_string(i) + "]";
    }
    loadDatums(yaml + "]}\n");
    return social_Gallery::instance.get();
  }
  // Clicks played while running f: each one names the missing click sound once.
  template <class F>
  static int clicks(F f) {
    testing::internal::CaptureStderr();
    f();
    const std::string err = testing::internal::GetCapturedStderr();
    int n = 0;
    for (size_t at = 0; (at = err.find("datum 174 ", at)) != std::string::npos; ++at) ++n;
    return n;
  }
};

TEST_F(GalleryTest, TheCarouselStartsInTheMiddleAndKeysStopAtTheEnds) {
  struct Case {
    int n;
    int32_t start;
    std::vector<int32_t> keys;
    int32_t end;
    int clicks;
  };
  const Case cases[] = {
      {1, 0, {social_Gallery::KEY_NEXT, social_Gallery::KEY_PREVIOUS}, 0, 0},
      {2, 0, {social_Gallery::KEY_PREVIOUS}, 0, 0},
      {3, 1, {social_Gallery::KEY_NEXT, social_Gallery::KEY_NEXT}, 2, 1},
      {4, 1, {social_Gallery::KEY_NEXT, social_Gallery::KEY_NEXT, social_Gallery::KEY_NEXT}, 3, 2},
      {4, 1, {social_Gallery::KEY_PREVIOUS, social_Gallery::KEY_PREVIOUS, social_Gallery::KEY_NEXT}, 1, 2},
      {4, 1, {0, 3, 99}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    social_Gallery* g = make(c.n);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cardCount(), c.n);
    EXPECT_EQ(g->position, c.start * ONE);
    EXPECT_EQ(g->target, c.start * ONE);
    EXPECT_EQ(clicks([&] {
                for (int32_t k : c.keys) g->onKey(k);
              }),
              c.clicks);
    EXPECT_EQ(g->target, c.end * ONE);
    social_Gallery::instance = nullptr;
  }
  // The arrow keys are next and previous.
  social_Gallery* g = make(4);
  push(g);
  g->keyPressed(kivo_Activity::KEY_RIGHT, 0);
  EXPECT_EQ(g->target, 2 * ONE);
  g->keyPressed(kivo_Activity::KEY_LEFT, 0);
  EXPECT_EQ(g->target, ONE);
}

TEST_F(GalleryTest, DragsSettleOnTheNearerCardAndShortMovesAreTaps) {
  struct Case {
    const char* what;
    int32_t downY, dx, dy;
    int32_t card;  // where the target settles
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"past the last card", 200, -1000, 0, 3, {}},
      {"past the first card", 200, 1000, 0, 0, {}},
      {"just under half a card", 200, -180, 0, 1, {}},
      {"just over half a card", 200, -220, 0, 2, {}},
      {"a 6 pixel move on the middle card is a tap", 200, 3, 3, 1, {"https://a.test/1"}},
      {"a 7 pixel move is a drag", 200, 4, 3, 1, {}},
      {"the button strip never moves the carousel", 1024 - 127, -1000, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvplat::servicesReset();
    social_Gallery* g = make(4);
    push(g);
    const int32_t x = 300;
    g->touchDown(x, c.downY);
    g->touchMove(x + c.dx / 2, c.downY + c.dy / 2);
    g->touchUp(x + c.dx, c.downY + c.dy);
    EXPECT_EQ(g->target, c.card * ONE);
    EXPECT_EQ(g->touchPosition, -1);
    EXPECT_EQ(kvplat_invoked_links(), c.opened);
    // The position follows at most an eighth of a card a frame.
    const int32_t before = g->position;
    g->update();
    EXPECT_LE(std::abs(g->position - before), social_Gallery::MAX_STEP);
    back();
    social_Gallery::instance = nullptr;
  }
}

TEST_F(GalleryTest, TapsOnAndBesideTheMiddleCard) {
  social_Gallery* g = make(3);
  push(g);
  // The middle card is 256 x 256 standing on y = 360: x 172..427, y 104..359.
  struct Case {
    int32_t x, y, code;
  };
  const Case cases[] = {
      {300, 200, social_Gallery::KEY_OPEN},     {172, 104, social_Gallery::KEY_OPEN},
      {427, 359, social_Gallery::KEY_OPEN},     {171, 200, social_Gallery::KEY_PREVIOUS},
      {0, 359, social_Gallery::KEY_PREVIOUS},   {428, 200, social_Gallery::KEY_NEXT},
      {599, 104, social_Gallery::KEY_NEXT},     {300, 103, 0},
      {300, 360, 0},                            {10, 500, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(g->hitTest(c.x, c.y), c.code) << c.x << "," << c.y;
  // A tap beside the card moves one card; one on it opens its link.
  g->touchDown(50, 200);
  g->touchUp(50, 200);
  EXPECT_EQ(g->target, 0);
  g->position = 0;
  g->touchDown(300, 200);
  g->touchUp(300, 200);
  EXPECT_EQ(kvplat_invoked_links(), std::vector<std::string>{"https://a.test/0"});
  // A link that is not a web address (a damaged data file) is never opened.
  (*g->links)[0] = S("file:///etc/passwd");
  g->openCurrentCard();
  EXPECT_EQ(kvplat_invoked_links().size(), 1u);
  // Without its picture the card is neither hit nor drawn.
  (*g->images)[0] = nullptr;
  EXPECT_EQ(g->hitTest(300, 200), 0);
  g->draw();
}

TEST_F(GalleryTest, TheRecordKeepsItsExtraTextAndLocalisedCaptions) {
  loadDatums("g: {class: Gallery, extraText: More, cards: [['https://a.test/', k, 25, Caption]]}\n");
  ASSERT_NE(social_Gallery::instance, nullptr);
  EXPECT_EQ(social_Gallery::instance->extraText->toUtf8(), "More");
  EXPECT_EQ((*social_Gallery::instance->imageIds)[0], 25);
  EXPECT_EQ((*social_Gallery::instance->captions)[0]->toUtf8(), "Caption");
}

TEST_F(GalleryTest, AnEmptyGalleryIsRefusedByTheCompilerAndNeverOffered) {
  std::vector<std::string> errors;
  contentc::Content content = contentc::parseContent({{"datums/a.yaml", "g: {class: Gallery, cards: []}\n"}}, errors);
  EXPECT_FALSE(contentc::compile(content, contentc::Schema::standard(), errors));
  EXPECT_FALSE(errors.empty());
  errors.clear();
  content = contentc::parseContent({{"datums/a.yaml", "g: {class: Gallery, cards: [['ftp://x', k, 1, c]]}\n"}}, errors);
  EXPECT_FALSE(contentc::compile(content, contentc::Schema::standard(), errors));
}

// Reference: element (r, c) of a 4 x 4 row-major double matrix.
using M4 = std::array<double, 16>;
M4 mul(const M4& a, const M4& b) {
  M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
  return r;
}
M4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
M4 translation(double x, double y, double z) { return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}; }
M4 scaling(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

// Within the absolute tolerance plus a thousandth of the value (16.16 sines are that close).
void expectNear(const kivo_math_Matrix4x* m, const M4& ref, double tolerance) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(m->m[i] / 65536.0, ref[i], tolerance + std::abs(ref[i]) * 1e-3) << "element " << i;
  }
}

TEST_F(GalleryTest, PlacementMatricesMatchADoubleReference) {
  struct Case {
    double place;
    int32_t w, h;
    bool mirror;
  };
  const Case cases[] = {{2.0, 256, 256, false}, {2.5, 256, 256, false}, {2.5, 256, 256, true},
                        {0.25, 333, 777, false}, {3.75, 1000, 1000, true}};
  const double table[5][4] = {{-400, -80, 100, 50}, {-280, -40, 75, 60}, {0, 0, 0, 100}, {280, -40, -75, 60},
                              {400, -80, -100, 50}};
  kivo_math_Matrix4x__ref work = new kivo_math_Matrix4x();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const int r = static_cast<int>(c.place), r2 = std::min(r + 1, 4);
    const double f = c.place - r;
    // The table's columns are whole numbers, interpolated to whole numbers (rounded down).
    double v[4];
    for (int k = 0; k < 4; ++k) v[k] = table[r][k] + std::floor((table[r2][k] - table[r][k]) * f);
    const double turn = v[2] * M_PI / 180, s = v[3] / 100;
    M4 rot = identity();
    rot[0] = std::cos(turn), rot[2] = std::sin(turn), rot[8] = -std::sin(turn), rot[10] = std::cos(turn);
    M4 ref = mul(mul(mul(translation(v[0] + 300, v[1] + 360, 0), rot), scaling(s, c.mirror ? -s : s, s)),
                 translation(-(c.w / 2), -c.h, 0));
    social_Gallery::placeCard(work.get(), static_cast<int32_t>(std::lround(c.place * 65536)), 300, c.w, c.h, c.mirror);
    expectNear(work.get(), ref, 0.05);
    // The picture's bottom edge centre stands on the anchor, the mirror's top edge too.
    const int32_t* m = work->m;
    const double bx = (m[0] * (c.w / 2.0) + m[1] * c.h) / 65536 + m[3] / 65536.0;
    const double by = (m[4] * (c.w / 2.0) + m[5] * c.h) / 65536 + m[7] / 65536.0;
    EXPECT_NEAR(bx, v[0] + 300, 0.5);
    EXPECT_NEAR(by, v[1] + 360, 0.5);
  }
}

TEST_F(GalleryTest, ThePerspectiveMapsThePlaneAtDepthZeroOntoTheCanvas) {
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{600, 1024}, Size{1024, 600}, Size{1080, 1920}}) {
    SCOPED_TRACE(size.w);
    social_Gallery__ref g = new social_Gallery();
    g->setupPerspective(size.w, size.h);
    const double W = size.w, H = size.h, n = H / 2, f = 3 * H / 2;
    M4 frustum{};
    frustum[0] = n / (W / 4), frustum[5] = n / (H / 4), frustum[10] = -(f + n) / (f - n);
    frustum[11] = -2 * f * n / (f - n), frustum[14] = -1;
    const M4 ref = mul(frustum, mul(scaling(1, -1, 1), translation(-W / 2, -H / 2, -H)));
    expectNear(g->projectionMatrix.get(), ref, 0.01);
    // Corners of the canvas at depth 0 land on the corners of the view, y down.
    const int32_t* m = g->projectionMatrix->m;
    for (const auto& [x, y, nx, ny] : {std::array<double, 4>{0, 0, -1, 1}, {W, H, 1, -1}, {W / 2, H / 2, 0, 0}}) {
      double clip[4];
      for (int r = 0; r < 4; ++r) clip[r] = (m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 3]) / 65536.0;
      EXPECT_NEAR(clip[0] / clip[3], nx, 1e-3);
      EXPECT_NEAR(clip[1] / clip[3], ny, 1e-3);
    }
  }
}

TEST_F(GalleryTest, OneCardIsDrawnStandingOnItsLineWithItsMirrorBelow) {
  social_Gallery* g = make(1);
  push(g);
  g->update();
  g->draw();
  // The 64 x 64 view shows the 600 x 1024 canvas; the card's inside is #6F4A2A, its mirror a
  // third of that, and the sides black.
  auto at = [&](int32_t x, int32_t y) { return gl.pixel(x * SCREEN / WIDTH, y * SCREEN / HEIGHT); };
  auto near = [](uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 6) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(at(300, 200), 0x6F4A2A)) << std::hex << at(300, 200);
  EXPECT_TRUE(near(at(300, 330), 0x6F4A2A)) << std::hex << at(300, 330);
  EXPECT_TRUE(near(at(300, 520), 0x25180E)) << std::hex << at(300, 520);
  EXPECT_TRUE(near(at(60, 200), 0)) << std::hex << at(60, 200);
  EXPECT_TRUE(near(at(300, 60), 0)) << std::hex << at(300, 60);
  // Leaving frees the gallery's own pictures only: another holder of the same asset keeps its.
  kivo_Image__ref picture = (*g->images)[0];
  kivo_Image__ref elsewhere = kivo_util_Assets::loadPicture(24);
  back();
  EXPECT_EQ((*g->images)[0], nullptr);
  EXPECT_EQ(picture->getTexture(), nullptr);
  EXPECT_NE(elsewhere->getTexture(), nullptr);
  elsewhere->dispose();
}

// The open button, code 7, the enter key and a tap on the middle card all open it with a click.
TEST_F(GalleryTest, OpeningTheMiddleCardClicksHoweverItIsAsked) {
  struct Case {
    const char* what;
    std::function<void(social_Gallery*)> open;
  };
  const Case cases[] = {
      {"the open button", [](social_Gallery* g) { tap(find(shown(g), social_Gallery::OPEN)); }},
      {"code 7", [](social_Gallery* g) { g->onKey(social_Gallery::KEY_OPEN); }},
      {"the enter key", [](social_Gallery* g) { g->keyPressed(kivo_Activity::CHARACTER | '\r', 0); }},
      {"a tap on the middle card",
       [](social_Gallery* g) {
         g->touchDown(300, 200);
         g->touchUp(300, 200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvplat::servicesReset();
    social_Gallery* g = make(3);
    push(g);
    EXPECT_EQ(clicks([&] { c.open(g); }), 1);
    EXPECT_EQ(kvplat_invoked_links(), std::vector<std::string>{"https://a.test/1"});
    back();
    social_Gallery::instance = nullptr;
  }
}

}  // namespace
