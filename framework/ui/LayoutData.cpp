/*
 * Builds the two shared layout data objects and restores an object to its defaults.
 */
#include "framework/ui/LayoutData.h"

const kivo_ui_LayoutData__ref kivo_ui_LayoutData::DEFAULT = create(CENTER, CENTER);
const kivo_ui_LayoutData__ref kivo_ui_LayoutData::FILL_BOTH = create(FILL, FILL);

kivo_ui_LayoutData__ref kivo_ui_LayoutData::create(int32_t horizontal, int32_t vertical) {
  kivo_ui_LayoutData__ref d = new kivo_ui_LayoutData();
  d->horizontalAlignment = horizontal;
  d->verticalAlignment = vertical;
  return d;
}

void kivo_ui_LayoutData::reset() noexcept {
  // Must match the initial values in the class. Calling it on FILL_BOTH would change the alignment
  // of every widget that holds that object.
  widthMode = heightMode = PREFERRED;
  width = height = 0;
  horizontalAlignment = verticalAlignment = CENTER;
  marginTop = marginRight = marginBottom = marginLeft = 0;
  paddingTop = paddingRight = paddingBottom = paddingLeft = 0;
}
