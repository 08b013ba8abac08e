/*
 * Checks that a fresh DatumManager creates an object of the inventory's class for its CLASS_ID,
 * and that create() returns a different object.
 */
#include <gtest/gtest.h>

#include "framework/core/DatumManager.h"
#include "framework/iap/Inventory.h"

namespace {

TEST(InventoryTest, TheDatumFactoryMakesTheInventoryForItsClassId) {
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  kivo_Datum__ref made = manager->createDatum(kivo_iap_Inventory::CLASS_ID);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getClass(), kivo_iap_Inventory::classObject());
  EXPECT_NE(kivo_iap_Inventory::create().get(), made.get());
}

}  // namespace
