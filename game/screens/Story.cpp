#include "game/screens/Story.h"

#include <algorithm>
#include <string>

#include "framework/core/Resource.h"
#include "runtime/IllegalStateException.h"

velmarch_Story__ref velmarch_Story::instance;
velmarch_Story::ScoreReporter velmarch_Story::reportScore = nullptr;

void velmarch_Story::read(kivo_Resource* reader) {
  readMapImageIds(reader);
  const int32_t m = reader->readShort();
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
  const int32_t p = static_cast<int8_t>(in->readByte());
  progress = std::clamp(p, 0, m);
  if (version < 2) {
    for (int32_t i = 0; i < progress; ++i) (*scores)[i] = 50;
    return;
  }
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
  for (int32_t i = 0; scores && i < scores->length && (*scores)[i] != 0; ++i) sum += (i + 1) * (*scores)[i] * 10;
  return sum;
}

bool velmarch_Story::stageWon(kivo_Datum* level, int32_t counted, int32_t occupied) {
  if (!level || level != selectedStage.get() || selectedRegion < 0 || !scores || selectedRegion >= scores->length) {
    return false;
  }
  progress = std::max(progress, selectedRegion + 1);
  const int32_t result = occupied > 0 ? counted * 100 / occupied : 0;
  if (result <= (*scores)[selectedRegion]) return false;
  (*scores)[selectedRegion] = static_cast<int16_t>(result);
  total = computeTotal();
  if (reportScore) reportScore(0, total);
  return true;
}
