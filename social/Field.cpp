/*
 * Stores the owning screen before building the row, so an overriding build can already use it.
 */
#include "social/Field.h"

void social_Field::attach(kivo_Activity* screen, kivo_ui_Composite* container) {
  owner = screen;
  build(container);
}

void social_Field::build(kivo_ui_Composite*) {}
