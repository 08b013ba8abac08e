// Feeds arbitrary bytes to the game's record readers as a datum table, then sets up every level
// it holds on a board and plays a few turns with the computer on both sides: every read, set-up
// and move must stay inside its arrays, or refuse with the model's exception.

#include <cstdint>
#include <cstring>

#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "framework/core/Resource.h"
#include "game/model/GameBoard.h"
#include "game/model/ModelFactory.h"
#include "runtime/Runtime.h"

namespace {

struct FuzzApplication : kivo_Application {
  kivo_Datum__ref createDatum(int32_t classId) override {
    if (kivo_Datum__ref d = velmarch_ModelFactory::create(classId)) return d;
    return kivo_Application::createDatum(classId);
  }
};

// Larger fields only set up: a look-ahead over thousands of cells would outlast the timeout.
constexpr int32_t MAX_PLAYED_CELLS = 48;

void play(velmarch_GameBoard* board, velmarch_Level* level) {
  board->setupLevel(level);
  if (level->width * level->height > MAX_PLAYED_CELLS) return;
  for (int32_t turn = 0; turn < MAX_PLAYED_CELLS + 2 && board->outcome() == velmarch_GameBoard::PLAYING; ++turn) {
    board->endTurn();
    velmarch_Unit* move = board->chooseMove(1 + turn % 3);
    if (!move) continue;
    velmarch_Unit* cell = (*board->cells)[move->cell].get();
    board->placeUnit(cell, move->card.get(), move->side);
    board->resolvePlacement(cell, true);
    while (board->nextEvent()) board->processEvent();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static kivo_Application__ref app = new FuzzApplication();
  if (size > 1 << 16) return 0;
  ArrayRef<int8_t> data = Array<int8_t>::make(static_cast<int32_t>(size));
  if (size) std::memcpy(data->data, bytes, size);
  kivo_Resource__ref r = new kivo_Resource();
  r->init(data.get(), 0, data->length);
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  try {
    ArrayRef<kivo_Datum__ref> list = r->readDatumTable(manager.get());
    kivo_Datum::table = list;
    velmarch_GameBoard__ref board = new velmarch_GameBoard();
    int32_t levels = 0;
    for (kivo_Datum__ref& d : *list) {
      velmarch_Level* level = dynamic_cast<velmarch_Level*>(d.get());
      if (!level || ++levels > 4) continue;
      try {
        play(board.get(), level);
      } catch (lang_RuntimeException* e) {
        lang_RuntimeException__ref guard(e);
      }
    }
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
  }
  kivo_Datum::table = nullptr;
  velmarch_Bestiary::instance = nullptr;
  return 0;
}
