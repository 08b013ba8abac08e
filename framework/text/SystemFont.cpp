/*
 * Consumes its four bytes so the next record starts correctly.
 */
#include "framework/text/SystemFont.h"

void kivo_SystemFont::read(kivo_Resource* reader) {
  value1 = reader->readByte();
  value2 = reader->readByte();
  value3 = reader->readByte();
  value4 = reader->readByte();
}
