#pragma once
// Whole-file reading and writing, the asset path and the data directory. Paths are relative to
// the working directory: assets under "app/native/assets/", settings and saves under "data/".
// KV_ASSET_DIR and KV_DATA_DIR replace those prefixes (for an installed game, or a test).

#include <cstdint>
#include <string>

#include "runtime/Array.h"
#include "runtime/String.h"

// The prefixes, each ending in '/'.
std::string kv_asset_dir();
std::string kv_data_dir();
// Creates the data directory (and its parents) when missing; false when it cannot be made.
bool kv_ensure_data_dir();

// Writes n bytes to path ("wb"), flushes and syncs; 1 only when every byte reached the file and
// it closed cleanly, else 0. The file is closed in both cases. KV_FAIL=fsync makes every sync
// of a written file fail.
int32_t native_file_write(const char* path, const int8_t* bytes, int32_t n);
// The most that is read whole of a file the program did not make itself in this run (content,
// settings): far above the largest real one, so a damaged or foreign file cannot claim the memory.
constexpr int32_t NATIVE_FILE_MAX_BYTES = 16 << 20;

// Why a read gave nothing.
enum class kv_read_status { read, missing, too_large, unreadable };

// The whole file (malloc; the caller frees it) with its length, or null when it is missing,
// cannot be read whole, or is longer than maxBytes (refused before anything is read). An empty
// file gives a non-null block of length 0. status, when given, says which.
int8_t* native_file_read(const char* path, int32_t* length, int32_t maxBytes = NATIVE_FILE_MAX_BYTES,
                         kv_read_status* status = nullptr);
// Why a read gave nothing, as the end of a line naming the file ("is missing"); "" when it read.
std::string kv_read_problem(kv_read_status status, int32_t maxBytes = NATIVE_FILE_MAX_BYTES);
// native_file_read as an array that owns the block; null when unreadable.
ArrayRef<int8_t> kv_read_file(const std::string& path, int32_t maxBytes = NATIVE_FILE_MAX_BYTES,
                              kv_read_status* status = nullptr);
// Writes through a temporary file of its own beside path (path + ".tmp." + a unique suffix),
// synced and checked, then renames it over path (the directory is synced too). On any failure
// the temporary is removed, the previous file is untouched and the result is false.
bool kv_replace_file(const std::string& path, const int8_t* bytes, int32_t n);
// Every sync of a written file or of a folder calls this: the system's fsync, or a test's
// stand-in that counts them. A failing file sync fails the write; a folder's is not checked.
extern int (*kv_fsync)(int fd);

// One line on standard error, "<kind> <path> <what>", the first time a path is reported (a file
// the program keeps asking for is named once). Any thread.
void kv_report_file_once(const char* kind, const std::string& path, const std::string& what);

// The asset path of a name: the asset prefix + the name. False for a name that is not plain
// printable ASCII, is empty, starts with '/', or has a ".." component.
bool native_asset_path(const lang_String* name, std::string& path);
