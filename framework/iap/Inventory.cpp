/*
 * Hands create to the datum manager during static initialisation, so a table entry with this class
 * id can be turned into an object.
 */
#include "framework/iap/Inventory.h"

#include "framework/core/DatumManager.h"

namespace {

[[maybe_unused]] const bool registered = (kivo_iap_Inventory::registerDatumClass(), true);

}  // namespace

kivo_Datum__ref kivo_iap_Inventory::create() { return kivo_Datum__ref(new kivo_iap_Inventory()); }

void kivo_iap_Inventory::registerDatumClass() { kivo_DatumManager::registerClass(CLASS_ID, &create); }
