#pragma once
// The image natives that make kivo_Image objects: pixels decoded by the native layer
// (native/gl/Graphics.h) become a texture and an image over it. Main thread only.

#include <cstdint>

#include "framework/gfx/Image.h"
#include "native/Files.h"
#include "runtime/Array.h"
#include "runtime/String.h"

// Decodes length bytes of data from offset (PNG, JPEG and the other formats of the decoder, at
// the file's own channel count) into a premultiplied image; null when the range lies outside
// the array, the bytes are no image, or a side is 0 or beyond the texture limit.
kivo_Image__ref native_image_decode_memory(Array<int8_t>* data, int32_t offset, int32_t length);
// Decodes the named asset file into an image as stored (not premultiplied); null on failure.
kivo_Image__ref native_image_load_asset(lang_String* name);
// Decodes an image file by path; null on failure, and for a file longer than
// NATIVE_FILE_MAX_BYTES (not read). Used by native_image_load_asset.
kivo_Image__ref native_image_load_file(const char* path, bool premultiply, kv_read_status* status = nullptr);
// Takes a malloc'd pixel buffer in the upload layout (and frees it): prepares it, creates the
// texture and uploads it, and returns an image over the width x height region. Null when
// pixels is null or the size has no layout.
kivo_Image__ref native_image_make(uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                                  bool premultiply);
