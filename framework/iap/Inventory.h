#pragma once
// The store's purchase inventory as a datum of the game's tables (class id 8). Its record holds
// nothing yet: the object is made and read like any other datum, so tables that list it load.

#include "framework/core/Datum.h"

KV_REF(kivo_iap_Inventory);

class kivo_iap_Inventory : public kivo_Datum {
  KV_CLASS(kivo_iap_Inventory, kivo_Datum)

 public:
  static constexpr int32_t CLASS_ID = 8;

  // What the datum factory makes for CLASS_ID.
  static kivo_Datum__ref create();
  // Lets kivo_DatumManager make it by its class id (also done once at load).
  static void registerDatumClass();
};
