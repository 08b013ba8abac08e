#pragma once
// The graphics natives: one GL ES 1.x call each, over the framework's arrays and numbers, and the
// image natives that decode files and bytes into pixels in the upload layout (the drawing layer
// turns those into kivo_Image objects: framework/gfx/ImageNatives.h). Main thread only (the
// thread that holds the GL context).

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/Array.h"
#include "runtime/String.h"

// A test seam: when set, every one-call wrapper reports its name and integer arguments before
// calling GL. Null (the default) costs one branch per call.
using native_gl_recorder = void (*)(const char* name, std::initializer_list<int64_t> args);
void native_gl_set_recorder(native_gl_recorder recorder) noexcept;

// Draws gathered but not yet issued: the next wrapper called first clears the seam, then runs
// `flush`, which issues them. Null when nothing waits.
using native_gl_pending_draws = void (*)();
void native_gl_set_pending_draws(native_gl_pending_draws flush) noexcept;

// glDrawArrays and glDrawElements calls made so far, for benchmarks and tests.
int64_t native_gl_draw_calls() noexcept;

void native_gl_draw_arrays(int32_t mode, int32_t first, int32_t count);
// Client-memory forms take the array's storage plus a byte offset.
void native_gl_draw_elements_array(int32_t mode, int32_t count, int32_t type, Array<float>* indices,
                                   int32_t byteOffset);
void native_gl_draw_elements_offset(int32_t mode, int32_t count, int32_t type, int32_t byteOffset);
void native_gl_vertex_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                    int32_t byteOffset);
void native_gl_vertex_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset);
void native_gl_tex_coord_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                       int32_t byteOffset);
void native_gl_tex_coord_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset);
void native_gl_color_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                   int32_t byteOffset);
void native_gl_color_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset);
void native_gl_enable_client_state(int32_t kind);
void native_gl_disable_client_state(int32_t kind);

int32_t native_gl_gen_buffer();
void native_gl_delete_buffer(int32_t name);
void native_gl_bind_buffer(int32_t target, int32_t name);
// Reserves count x 4 bytes; the store's contents are undefined until written.
void native_gl_buffer_data(int32_t target, int32_t count, int32_t usage);
// Writes count elements of src from srcIndex at element offset `offset` of the bound store:
// 16-bit elements here, 32-bit ones in the second form. Throws lang_IndexOutOfBoundsException
// when the source range lies outside src.
void native_gl_buffer_sub_data(int32_t target, int32_t offset, int32_t count, Array<int16_t>* src,
                               int32_t srcIndex);
void native_gl_buffer_sub_data_2(int32_t target, int32_t offset, int32_t count, Array<int32_t>* src,
                                 int32_t srcIndex);

int32_t native_gl_gen_texture();
void native_gl_delete_texture(int32_t name);
void native_gl_active_texture(int32_t unit);
void native_gl_bind_texture(int32_t target, int32_t name);
void native_gl_tex_parameter_i(int32_t target, int32_t parameter, int32_t value);
// Null pixels define the level without data.
void native_gl_tex_image_2d(int32_t target, int32_t level, int32_t internalFormat, int32_t width,
                            int32_t height, int32_t border, int32_t format, int32_t type,
                            Array<int8_t>* pixels);
void native_gl_tex_sub_image_2d(int32_t target, int32_t level, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t format, int32_t type, const void* pixels);

// Each channel is the low 8 bits of its argument.
void native_gl_color4ub(int32_t r, int32_t g, int32_t b, int32_t a);
void native_gl_enable(int32_t capability);
void native_gl_disable(int32_t capability);
void native_gl_scissor(int32_t x, int32_t y, int32_t width, int32_t height);
void native_gl_blend_func(int32_t source, int32_t destination);
void native_gl_clear_color(float r, float g, float b, float a);
void native_gl_clear(int32_t mask);
void native_gl_matrix_mode(int32_t mode);
// Sixteen values from element `offset`; throws lang_IndexOutOfBoundsException when they do not fit.
void native_gl_load_matrix(Array<float>* m, int32_t offset);
// Sixteen 16.16 values from element `offset`, each loaded as value / 65536.
void native_gl_load_matrix_fixed(Array<int32_t>* m, int32_t offset);
int32_t native_gl_get_error();
lang_String__ref native_gl_get_string(int32_t name);

// ---- Images ----

// The upload layout of a w x h image of n channels: a power-of-two texture tw x th, and an
// upload of uploadWidth x uploadHeight (one spare column and row where the texture has room)
// with rows of `stride` bytes (4-byte aligned), `bytes` in all.
struct native_image_layout {
  int32_t textureWidth, textureHeight;
  int32_t uploadWidth, uploadHeight;
  int32_t stride;
  size_t bytes;
};

// The largest side accepted from a decoded image.
constexpr int32_t NATIVE_IMAGE_MAX_SIDE = 4096;

// False for a side below 0 or above `maxSide`, or channels outside 0..4.
bool native_image_compute_layout(int32_t width, int32_t height, int32_t channels, int32_t maxSide,
                                 native_image_layout* out) noexcept;

// Prepares a buffer in that layout for upload: premultiplies RGBA when asked (each colour byte
// v becomes (v * a + 127) / 255), then repeats the last column into the spare column and the
// last row into the spare row.
void native_image_prepare(uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                          bool premultiply) noexcept;

// GL pixel format by channel count (0 stands for alpha only).
int32_t native_image_pixel_format(int32_t channels) noexcept;

// Decoded pixels: a malloc'd buffer in the upload layout that the receiver frees.
struct native_image_pixels {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
};
// Decode length bytes (PNG, JPEG and the other formats of the decoder, at the file's own
// channel count); false when the bytes are no image or a side is 0 or beyond
// the texture limit. The probed size is checked before the decoder allocates.
bool native_image_decode_memory_pixels(const uint8_t* bytes, int32_t length, native_image_pixels* out);
// Reads only the header of length bytes (any format of the decoder): true, with the size and
// channel count, when it names a picture of 1 to 4 channels and sides of at least 1.
bool native_image_probe_memory(const uint8_t* bytes, int32_t length, int32_t* width, int32_t* height,
                               int32_t* channels);
