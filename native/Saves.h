#pragma once
// Numbered save slots: "save<n>" in the data directory, replaced whole through a temporary file
// of each write's own ("save<n>.tmp.XXXXXX").

#include <cstdint>
#include <string>

#include "native/Files.h"
#include "runtime/Array.h"

std::string kv_save_path(int32_t slot);
// Writes data[offset, offset + length) to the slot. The previous save stays untouched unless the
// new one was written, synced and closed cleanly; false then (and for a range outside data).
bool native_save_write(int32_t slot, Array<int8_t>* data, int32_t offset, int32_t length);
// The slot's bytes, or null when the slot is missing, unreadable or longer than maxBytes (then
// refused before it is read). status, when given, says which.
ArrayRef<int8_t> native_save_read(int32_t slot, int32_t maxBytes = NATIVE_FILE_MAX_BYTES,
                                  kv_read_status* status = nullptr);
// The path a damaged slot is kept at ("save<n>.damaged").
std::string kv_save_damaged_path(int32_t slot);
// Moves the slot's file to its damaged path, replacing an older one there; false when it could
// not be moved.
bool native_save_set_aside(int32_t slot);
