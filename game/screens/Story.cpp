/*
 * Adds scoring to the region map: it loads the regions, keeps a best result for each and derives a
 * weighted total from them. read() sizes the result array, so it has to run before readState(),
 * which fits saved results into that size. A win enters through stageWon(), which raises progress
 * and, on a better result, refreshes the total and its text. The drawing overrides call the map's
 * version first and then add their texts, using the view and panel values it has set.
 */
#include "game/screens/Story.h"

#include <algorithm>
#include <string>

#include "framework/core/Application.h"
#include "framework/core/Base.h"
#include "framework/core/Resource.h"
#include "framework/text/Font.h"
#include "framework/util/ImageUtils.h"
#include "game/play/Utils.h"
#include "runtime/IllegalStateException.h"

namespace {

constexpr int32_t SCORE_FONT = 2, TOTAL_FONT = 4;
constexpr int32_t SHOWN_ABOVE = 50;
constexpr int32_t TOTAL_TOP = 8;
constexpr int32_t LINES_CENTRED = 0x10;
constexpr int32_t TOP_CENTRE = kivo_TextGeometry::ANCHOR_HCENTER;
constexpr int32_t BOTTOM_CENTRE = kivo_TextGeometry::ANCHOR_HCENTER | kivo_TextGeometry::ANCHOR_BOTTOM;
// The total is written on the map's parchment (and, further east, its sea): a dark ink.
constexpr int32_t TOTAL_COLOUR = static_cast<int32_t>(0xFF21160Au);

const lang_String__ref TOTAL_KEY = lang_String::literal(u"Story total");

// Hands out the one shared buffer, emptied, so its content lasts only until the next call.
kivo_TextBuffer* scratch() {
  velmarch_Utils::setup();
  kivo_TextBuffer* b = velmarch_Utils::textBuffer.get();
  b->clear();
  return b;
}

}  // namespace

velmarch_Story__ref velmarch_Story::instance;
velmarch_Story::ScoreReporter velmarch_Story::reportScore = nullptr;

void velmarch_Story::read(kivo_Resource* reader) {
  readMapImageIds(reader);
  const int32_t m = reader->readShort();
  // The limit keeps progress, which can reach the region count, within the signed byte it is saved
  // in.
  if (m < 0 || m > MAX_REGIONS) {
    kv_throw<lang_IllegalStateException>(std::string_view("a story of " + std::to_string(m) + " regions"));
  }
  regionX = Array<int16_t>::make(m);
  regionY = Array<int16_t>::make(m);
  regionStage = Array<int16_t>::make(m);
  for (int32_t i = 0; i < m; ++i) {
    (*regionX)[i] = static_cast<int16_t>(toMapX(reader->readShort()));
    (*regionY)[i] = static_cast<int16_t>(toMapY(reader->readShort()));
    (*regionStage)[i] = static_cast<int16_t>(reader->readShort());
  }
  scores = Array<int16_t>::make(m);
}

void velmarch_Story::writeState(kivo_util_ByteArrayBuffer* out) {
  out->writeByte(progress);
  out->writeShortArray(scores.get());
}

void velmarch_Story::readState(int32_t version, kivo_util_ByteArrayBuffer* in) {
  const int32_t m = scores ? scores->length : 0;
  // A byte of 200 reads as -56 and is clamped to 0; a value above the region count becomes that
  // count.
  const int32_t p = static_cast<int8_t>(in->readByte());
  progress = std::clamp(p, 0, m);
  if (version < 2) {
    for (int32_t i = 0; i < progress; ++i) (*scores)[i] = 50;
    return;
  }
  // The saved count may differ from the present one. With 10 regions and 12 saved results, 10 are
  // read and 4 bytes skipped, which leaves the buffer just past the block; with fewer saved, the
  // remaining results keep their values.
  const int32_t k = in->readShort() & 0xFFFF;
  const int32_t kept = std::min(m, k);
  if (kept > 0) in->readShorts(scores.get(), 0, kept);
  if (k > kept) in->skip(2 * (k - kept));
}

void velmarch_Story::reset() {
  progress = 0;
  if (scores) std::fill(scores->data, scores->data + scores->length, int16_t{0});
  total = 0;
}

int32_t velmarch_Story::computeTotal() const {
  int32_t sum = 0;
  // Results of 80, 50, 0, 90 give 1 x 80 x 10 + 2 x 50 x 10 = 1800: the 0 ends the run, so the 90
  // does not count.
  for (int32_t i = 0; scores && i < scores->length && (*scores)[i] != 0; ++i) sum += (i + 1) * (*scores)[i] * 10;
  return sum;
}

bool velmarch_Story::stageWon(kivo_Datum* level, int32_t counted, int32_t occupied) {
  if (!level || level != selectedStage.get() || selectedRegion < 0 || !scores || selectedRegion >= scores->length) {
    return false;
  }
  // Replaying an earlier region never lowers progress, and a first win raises it whatever the
  // result.
  progress = std::max(progress, selectedRegion + 1);
  // Rounded down: 45 of 60 gives 75, 2 of 3 gives 66.
  const int32_t result = occupied > 0 ? counted * 100 / occupied : 0;
  if (result <= (*scores)[selectedRegion]) return false;
  (*scores)[selectedRegion] = static_cast<int16_t>(result);
  total = computeTotal();
  setTotalText(total);
  if (reportScore) reportScore(0, total);
  return true;
}

void velmarch_Story::setScoreText(int32_t value) {
  // The text exists only once layout() has run; until then there is nothing to update.
  if (!scoreText) return;
  kivo_TextBuffer* b = scratch();
  b->appendInt(value);
  b->appendChar(u'%');
  kivo_TextGeometry::setTextFromBuffer(scoreText.get(), b, 0);
}

void velmarch_Story::setTotalText(int32_t value) {
  if (!totalText) return;
  kivo_TextBuffer* b = scratch();
  b->appendString(kivo_Base::localize(TOTAL_KEY.get()).get());
  b->appendChar(u'\n');
  b->appendInt(value);
  kivo_TextGeometry::setTextFromBuffer(totalText.get(), b, LINES_CENTRED);
}

void velmarch_Story::layout() {
  velmarch_World::layout();
  totalText = kivo_Font::byIndex(TOTAL_FONT)->createGeometry();
  totalText->setColor(TOTAL_COLOUR);
  // Computed afresh because readState() changes the results without touching the total.
  total = computeTotal();
  setTotalText(total);
  scoreText = kivo_Font::byIndex(SCORE_FONT)->createGeometry();
  setScoreText(0);
}

void velmarch_Story::showBriefing() {
  velmarch_World::showBriefing();
  if (scores && selectedRegion >= 0 && selectedRegion < scores->length) setScoreText((*scores)[selectedRegion]);
}

void velmarch_Story::draw() {
  velmarch_World::draw();
  if (totalText) totalText->drawAt(viewWidth / 2, TOTAL_TOP, TOP_CENTRE);
}

void velmarch_Story::drawMessagePanel() {
  // Has to come first: it sets the panelAlpha and panelTop used below.
  velmarch_World::drawMessagePanel();
  // nextPage() has already counted the page on show, so 1 means the first page.
  if (!scoreText || pageIndex != 1 || !scores || selectedRegion < 0 || selectedRegion >= scores->length) return;
  if ((*scores)[selectedRegion] <= SHOWN_ABOVE) return;
  scoreText->setColor(kivo_util_ImageUtils::grayColor(panelAlpha));
  scoreText->drawAt(viewWidth / 2, panelTop, BOTTOM_CENTRE);
}
