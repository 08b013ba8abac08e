#include "native/Saves.h"

#include "native/Files.h"

std::string kv_save_path(int32_t slot) { return kv_data_dir() + "save" + std::to_string(slot); }

bool native_save_write(int32_t slot, Array<int8_t>* data, int32_t offset, int32_t length) {
  if (!data || offset < 0 || length < 0 || offset > data->length - length) return false;
  if (!kv_ensure_data_dir()) return false;
  return kv_replace_file(kv_save_path(slot), data->data + offset, length);
}

ArrayRef<int8_t> native_save_read(int32_t slot) { return kv_read_file(kv_save_path(slot)); }
