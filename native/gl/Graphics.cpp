/*
 * Passes drawing calls on to GL ES 1.x. A GL wrapper first goes through record, which issues any
 * waiting draws and tells the recorder, then converts its arguments where needed (element counts
 * to bytes, arrays to addresses) and calls GL. The recorder, the one waiting flush and the draw
 * counter are plain shared variables without a lock. Wrappers that check a source range do so
 * before record, so a throw leaves the waiting draws and the recorder untouched.
 */
#include "native/gl/Graphics.h"

#include <GLES/gl.h>

#include "native/platform/host.h"
#include "runtime/IndexOutOfBoundsException.h"

namespace {

native_gl_recorder recorder = nullptr;
native_gl_pending_draws pending = nullptr;
// Grows in the three draw wrappers only, so gathered draws count once their flush issues them
// through these, not while they wait.
int64_t drawCalls = 0;

// Every wrapper starts here: gathered draws reach GL before any later call, so GL sees the
// calls in the order they were asked for.
template <class... A>
inline void record(const char* name, A... args) {
  if (pending) {
    // The slot is emptied before the flush runs, because the flush may draw through these same
    // wrappers: their own record call then finds nothing waiting instead of starting the flush
    // again.
    native_gl_pending_draws flush = pending;
    pending = nullptr;
    flush();
  }
  // Comes after the flush, so the recorder sees calls in GL order. The list lives only for this
  // call; a recorder that keeps the values must copy them.
  if (recorder) recorder(name, {static_cast<int64_t>(args)...});
}

// Address of byte `byteOffset` of an array's storage, or of the offset alone without an array.
inline const void* at_byte(Array<float>* a, int32_t byteOffset) {
  // The char pointer makes the offset count bytes whatever the element type: 8 skips two floats.
  const char* base = a ? reinterpret_cast<const char*>(a->data) : nullptr;
  return base + byteOffset;
}

// For use with a buffer object bound: GL then reads the pointer argument as a byte offset into
// that buffer, not as an address.
inline const void* as_offset(int32_t byteOffset) {
  return reinterpret_cast<const void*>(static_cast<intptr_t>(byteOffset));
}

// Throws unless [index, index + count) lies within an array of `length` elements.
void check_range(int32_t index, int32_t count, int32_t length) {
  // The order matters: index is known to lie in 0..length before the subtraction, so length -
  // index cannot overflow. With length 20, index 6 and count 16, 16 > 14 throws and reports 22;
  // index 20 with count 0 passes as an empty range.
  if (index < 0 || count < 0 || index > length || count > length - index) {
    kv_throw_index_out_of_bounds(index < 0 || index > length ? index : index + count, length);
  }
}

}  // namespace

void native_gl_set_recorder(native_gl_recorder r) noexcept { recorder = r; }

// There is one slot: a new flush replaces a waiting one without running it, and null drops it.
void native_gl_set_pending_draws(native_gl_pending_draws flush) noexcept { pending = flush; }

int64_t native_gl_draw_calls() noexcept { return drawCalls; }

void native_gl_draw_arrays(int32_t mode, int32_t first, int32_t count) {
  record("glDrawArrays", mode, first, count);
  ++drawCalls;
  glDrawArrays(mode, first, count);
}

// Needs no element buffer bound, or GL would take the address for an offset. The recorder gets the
// same name and numbers as from the offset form.
void native_gl_draw_elements_array(int32_t mode, int32_t count, int32_t type, Array<float>* indices,
                                   int32_t byteOffset) {
  record("glDrawElements", mode, count, type, byteOffset);
  ++drawCalls;
  glDrawElements(mode, count, type, at_byte(indices, byteOffset));
}

void native_gl_draw_elements_offset(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) {
  record("glDrawElements", mode, count, type, byteOffset);
  ++drawCalls;
  glDrawElements(mode, count, type, as_offset(byteOffset));
}

// GL keeps the address and reads the vertices at draw time, so the array must stay alive and in
// place until the draws that use it are issued.
void native_gl_vertex_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                    int32_t byteOffset) {
  record("glVertexPointer", size, type, stride, byteOffset);
  glVertexPointer(size, type, stride, at_byte(data, byteOffset));
}

void native_gl_vertex_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset) {
  record("glVertexPointer", size, type, stride, byteOffset);
  glVertexPointer(size, type, stride, as_offset(byteOffset));
}

void native_gl_tex_coord_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                       int32_t byteOffset) {
  record("glTexCoordPointer", size, type, stride, byteOffset);
  glTexCoordPointer(size, type, stride, at_byte(data, byteOffset));
}

void native_gl_tex_coord_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset) {
  record("glTexCoordPointer", size, type, stride, byteOffset);
  glTexCoordPointer(size, type, stride, as_offset(byteOffset));
}

void native_gl_color_pointer_array(int32_t size, int32_t type, int32_t stride, Array<float>* data,
                                   int32_t byteOffset) {
  record("glColorPointer", size, type, stride, byteOffset);
  glColorPointer(size, type, stride, at_byte(data, byteOffset));
}

void native_gl_color_pointer_offset(int32_t size, int32_t type, int32_t stride, int32_t byteOffset) {
  record("glColorPointer", size, type, stride, byteOffset);
  glColorPointer(size, type, stride, as_offset(byteOffset));
}

void native_gl_enable_client_state(int32_t kind) {
  record("glEnableClientState", kind);
  glEnableClientState(kind);
}

void native_gl_disable_client_state(int32_t kind) {
  record("glDisableClientState", kind);
  glDisableClientState(kind);
}

int32_t native_gl_gen_buffer() {
  record("glGenBuffers");
  // Stays 0, which is no buffer's name, if GL hands none out.
  GLuint name = 0;
  glGenBuffers(1, &name);
  return static_cast<int32_t>(name);
}

void native_gl_delete_buffer(int32_t name) {
  record("glDeleteBuffers", name);
  GLuint n = static_cast<GLuint>(name);
  glDeleteBuffers(1, &n);
}

void native_gl_bind_buffer(int32_t target, int32_t name) {
  record("glBindBuffer", target, name);
  glBindBuffer(target, static_cast<GLuint>(name));
}

void native_gl_buffer_data(int32_t target, int32_t count, int32_t usage) {
  record("glBufferData", target, count, usage);
  // Widened before the multiplication, so a large count does not overflow 32 bits on a 64-bit
  // target. A count of 100 reserves 400 bytes, room for 200 of the 16-bit elements.
  glBufferData(target, static_cast<GLsizeiptr>(count) * 4, nullptr, usage);
}

void native_gl_buffer_sub_data(int32_t target, int32_t offset, int32_t count, Array<int16_t>* src,
                               int32_t srcIndex) {
  check_range(srcIndex, count, src ? src->length : 0);
  record("glBufferSubData", target, offset, count, srcIndex);
  // The destination offset and the size become bytes, while srcIndex stays in elements: offset 3
  // and count 5 write 10 bytes from byte 6. The recorder was given the element numbers.
  glBufferSubData(target, static_cast<GLintptr>(offset) * 2, static_cast<GLsizeiptr>(count) * 2,
                  src->data + srcIndex);
}

void native_gl_buffer_sub_data_2(int32_t target, int32_t offset, int32_t count, Array<int32_t>* src,
                                 int32_t srcIndex) {
  check_range(srcIndex, count, src ? src->length : 0);
  record("glBufferSubData", target, offset, count, srcIndex);
  glBufferSubData(target, static_cast<GLintptr>(offset) * 4, static_cast<GLsizeiptr>(count) * 4,
                  src->data + srcIndex);
}

int32_t native_gl_gen_texture() {
  record("glGenTextures");
  GLuint name = 0;
  glGenTextures(1, &name);
  return static_cast<int32_t>(name);
}

void native_gl_delete_texture(int32_t name) {
  record("glDeleteTextures", name);
  GLuint n = static_cast<GLuint>(name);
  glDeleteTextures(1, &n);
}

// The unit goes to GL unchanged, so it must be GL_TEXTURE0 + n rather than a bare n.
void native_gl_active_texture(int32_t unit) {
  record("glActiveTexture", unit);
  glActiveTexture(unit);
}

void native_gl_bind_texture(int32_t target, int32_t name) {
  record("glBindTexture", target, name);
  glBindTexture(target, static_cast<GLuint>(name));
}

void native_gl_tex_parameter_i(int32_t target, int32_t parameter, int32_t value) {
  record("glTexParameteri", target, parameter, value);
  glTexParameteri(target, parameter, value);
}

void native_gl_tex_image_2d(int32_t target, int32_t level, int32_t internalFormat, int32_t width,
                            int32_t height, int32_t border, int32_t format, int32_t type,
                            Array<int8_t>* pixels) {
  record("glTexImage2D", target, level, internalFormat, width, height, border, format, type);
  // GL steps through rows by its unpack alignment, 4 bytes unless changed: an RGB row 3 pixels
  // wide holds 9 bytes but takes 12.
  glTexImage2D(target, level, internalFormat, width, height, border, format, type,
               pixels ? pixels->data : nullptr);
}

void native_gl_tex_sub_image_2d(int32_t target, int32_t level, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t format, int32_t type, const void* pixels) {
  record("glTexSubImage2D", target, level, x, y, width, height, format, type);
  // GL has taken its copy of client pixels when this returns, so the caller may then free or reuse
  // them.
  glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void native_gl_color4ub(int32_t r, int32_t g, int32_t b, int32_t a) {
  // Masked to match the narrowing casts below, so the recorder sees what GL gets: -1 becomes 255
  // and 300 becomes 44.
  record("glColor4ub", r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
  glColor4ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b),
             static_cast<GLubyte>(a));
}

void native_gl_enable(int32_t capability) {
  record("glEnable", capability);
  glEnable(capability);
}

void native_gl_disable(int32_t capability) {
  record("glDisable", capability);
  glDisable(capability);
}

void native_gl_scissor(int32_t x, int32_t y, int32_t width, int32_t height) {
  record("glScissor", x, y, width, height);
  // The box is in the display's pixels; the window may show the display scaled.
  int box[4] = {x, y, width, height};
  // Rewrites the box in place. The recorder already has the unscaled box, so its numbers do not
  // depend on the window's size.
  kvplat_to_surface(box);
  glScissor(box[0], box[1], box[2], box[3]);
}

void native_gl_blend_func(int32_t source, int32_t destination) {
  record("glBlendFunc", source, destination);
  glBlendFunc(source, destination);
}

void native_gl_clear_color(float r, float g, float b, float a) {
  // Only the name is recorded: the recorder takes integers, and the cast would turn 0.5 into 0.
  record("glClearColor");
  glClearColor(r, g, b, a);
}

void native_gl_clear(int32_t mask) {
  record("glClear", mask);
  glClear(mask);
}

void native_gl_matrix_mode(int32_t mode) {
  record("glMatrixMode", mode);
  glMatrixMode(mode);
}

void native_gl_load_matrix(Array<float>* m, int32_t offset) {
  // A null array counts as length 0, where sixteen values never fit, so m is not dereferenced when
  // null.
  check_range(offset, 16, m ? m->length : 0);
  record("glLoadMatrixf", offset);
  glLoadMatrixf(m->data + offset);
}

void native_gl_load_matrix_fixed(Array<int32_t>* m, int32_t offset) {
  check_range(offset, 16, m ? m->length : 0);
  record("glLoadMatrixf", offset);
  GLfloat f[16];
  // The factor is a power of two and thus exact in a float: 98304 loads as 1.5. Values needing
  // more than 24 significant bits are rounded by the cast.
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m->data[offset + i]) * (1.0f / 65536.0f);
  glLoadMatrixf(f);
}

int32_t native_gl_get_error() {
  // Flushes first, so errors raised by waiting draws can show up in this answer too.
  record("glGetError");
  return static_cast<int32_t>(glGetError());
}

lang_String__ref native_gl_get_string(int32_t name) {
  record("glGetString", name);
  const GLubyte* s = glGetString(name);
  // GL returns null for a name it does not know; the caller then gets an empty string.
  return lang_String::fromLatin1(s ? reinterpret_cast<const char*>(s) : "");
}
