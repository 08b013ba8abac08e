#include "framework/iap/Inventory.h"

#include "framework/core/DatumManager.h"

namespace {

[[maybe_unused]] const bool registered = [] {
  kivo_DatumManager::registerClass(kivo_iap_Inventory::CLASS_ID, &kivo_iap_Inventory::create);
  return true;
}();

}  // namespace

kivo_Datum__ref kivo_iap_Inventory::create() { return kivo_Datum__ref(new kivo_iap_Inventory()); }
