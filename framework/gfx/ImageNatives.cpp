/*
 * Turns encoded image bytes from memory, a file or an asset into an image over a new texture. The
 * loaders decode to a pixel buffer and pass it to native_image_make, which frees it on each path
 * and needs a live kivo_Graphics3D instance. Failures come back as null.
 */
#include "framework/gfx/ImageNatives.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Texture.h"
#include "native/Files.h"
#include "native/gl/Graphics.h"

namespace {

kivo_Image__ref make(bool decoded, const native_image_pixels& p, bool premultiply) {
  return decoded ? native_image_make(p.pixels, p.width, p.height, p.channels, premultiply) : nullptr;
}

}  // namespace

kivo_Image__ref native_image_make(uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                                  bool premultiply) {
  if (!pixels) return nullptr;
  native_image_layout l;
  // Checked before any texture exists, so a refused size has only the pixels to free.
  if (!native_image_compute_layout(width, height, channels, std::numeric_limits<int32_t>::max(), &l)) {
    std::free(pixels);
    return nullptr;
  }
  native_image_prepare(pixels, width, height, channels, premultiply);
  kivo_Texture__ref texture = kivo_Graphics3D::instance->createTexture(l.textureWidth, l.textureHeight, channels);
  texture->bindForUpdate();
  native_gl_tex_sub_image_2d(GL_TEXTURE_2D, 0, 0, 0, l.uploadWidth, l.uploadHeight,
                             native_image_pixel_format(channels), GL_UNSIGNED_BYTE, pixels);
  texture->unbindAfterUpdate();
  std::free(pixels);
  kivo_Image__ref image = new kivo_Image();
  // Marks this image as the one whose dispose deletes the texture; the region may be smaller than
  // the texture.
  image->ownsTexture = true;
  image->setRegion(0, 0, width, height, texture.get());
  return image;
}

kivo_Image__ref native_image_decode_memory(Array<int8_t>* data, int32_t offset, int32_t length) {
  // Compared by subtraction because offset + length could overflow; offset is already known to be
  // at most data->length, so the difference is not negative.
  if (!data || offset < 0 || length < 1 || offset > data->length || length > data->length - offset) {
    return nullptr;
  }
  native_image_pixels p;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data->data) + offset;
  // p goes by reference and is read only inside make, after the decoder has run, so argument order
  // does not matter.
  return make(native_image_decode_memory_pixels(bytes, length, &p), p, true);
}

kivo_Image__ref native_image_load_file(const char* path, bool premultiply, kv_read_status* status) {
  // Read whole within the bound, then decoded from memory, where chunk lengths are checked
  // against the bytes that are there.
  int32_t length = 0;
  int8_t* bytes = native_file_read(path, &length, NATIVE_FILE_MAX_BYTES, status);
  if (!bytes) return nullptr;
  native_image_pixels p;
  const bool decoded = native_image_decode_memory_pixels(reinterpret_cast<const uint8_t*>(bytes), length, &p);
  std::free(bytes);
  return make(decoded, p, premultiply);
}

kivo_Image__ref native_image_load_asset(lang_String* name) {
  std::string path;
  if (!name || !native_asset_path(name, path)) return nullptr;
  // A null image with the status still at read means the bytes arrived but did not decode; another
  // status names the read failure.
  kv_read_status status = kv_read_status::read;
  kivo_Image__ref image = native_image_load_file(path.c_str(), false, &status);
  // An atlas page or a picture that does not come up would otherwise just draw as nothing.
  if (!image) kv_report_file_once("image", path, status == kv_read_status::read ? "does not decode" : kv_read_problem(status));
  return image;
}
