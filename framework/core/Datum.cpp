/*
 * Gives data objects an empty default reader and checked access to the shared table, which
 * kivo_DatumManager::loadFrom replaces.
 */
#include "framework/core/Datum.h"

#include <string>

ArrayRef<kivo_Datum__ref> kivo_Datum::table;

void kivo_Datum::read(kivo_Resource*) {}

kivo_Datum__ref kivo_Datum::get(int32_t index) {
  if (!table) kv_throw<lang_IllegalStateException>(std::string_view("no resource table is loaded"));
  if (index < 0 || index >= table->length) kv_throw_index_out_of_bounds(index, table->length);
  return (*table)[index];
}
