// The start-up registers the framework's own datum classes, so a program that never names one
// still reads data files holding it. This file names none of them on purpose.

#include <gtest/gtest.h>

#include "framework/core/Application.h"
#include "framework/core/DatumManager.h"
#include "main/Hooks.h"
#include "support/Expect.h"

namespace {

TEST(DatumClassesTest, TheStartUpRegistersTheFrameworksOwnClasses) {
  ASSERT_EQ(kivo_Application::instance, nullptr) << "no application factory to fall back on";
  kv_register_framework_datums();
  kivo_DatumManager__ref manager = new kivo_DatumManager();
  struct Case {
    int32_t id;
    const char* name;
  } cases[] = {{3, "kivo_Curve"}, {5, "kivo_BitmapFont"}, {6, "kivo_SystemFont"}, {7, "kivo_FontManager"}};
  for (const Case& c : cases) {
    kivo_Datum__ref made = manager->createDatum(c.id);
    ASSERT_NE(made, nullptr) << c.id;
    EXPECT_STREQ(made->getClass()->name(), c.name);
  }
  KV_EXPECT_THROW(manager->createDatum(4), lang_IllegalArgumentException);
}

}  // namespace
