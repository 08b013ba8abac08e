#include "native/Saves.h"

#include <cstdio>
#include <string>

#include "native/Files.h"
#include "native/platform/host.h"

std::string kv_save_path(int32_t slot) { return kv_data_dir() + "save" + std::to_string(slot); }

bool native_save_write(int32_t slot, Array<int8_t>* data, int32_t offset, int32_t length) {
  if (!data || offset < 0 || length < 0 || offset > data->length - length) return false;
  if (!kv_ensure_data_dir()) return false;
  const bool written = kv_replace_file(kv_save_path(slot), data->data + offset, length);
  // Tests that drive the program from outside wait for the save rather than for a time.
  if (written) kvplat_trace("saved", std::to_string(slot) + " " + std::to_string(length));
  return written;
}

ArrayRef<int8_t> native_save_read(int32_t slot, int32_t maxBytes, kv_read_status* status) {
  return kv_read_file(kv_save_path(slot), maxBytes, status);
}

std::string kv_save_damaged_path(int32_t slot) { return kv_save_path(slot) + ".damaged"; }

bool native_save_set_aside(int32_t slot) {
  return std::rename(kv_save_path(slot).c_str(), kv_save_damaged_path(slot).c_str()) == 0;
}
