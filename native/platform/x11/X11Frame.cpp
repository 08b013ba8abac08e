// The off-screen target of a capture frame and the bars around a fitted picture. The framework
// caches GL state (bindings, enables, colour, matrices), so whatever is changed here to draw is
// put back as it was.

#include "native/platform/x11/X11Frame.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstring>
#include <initializer_list>

namespace {

// The OES framebuffer entry points, null until loadCalls fills them in. Only code that runs after
// loadCalls has returned true, or that finds a nonzero name in Target, may call through them.
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture = nullptr;
  PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkStatus = nullptr;
  PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
  PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
};

// Everything kept between frames. A zero name means the object does not exist, and a size of 0 x 0
// matches no valid request, so the next bindFullSizeTarget builds the target anew.
struct Target {
  bool tried = false;  // the calls were looked up
  bool usable = false;
  FramebufferCalls gl;
  GLuint framebuffer = 0, colour = 0, depth = 0;
  int size[2] = {0, 0};     // the picture's
  int texture[2] = {0, 0};  // the texture's (powers of two, which GLES 1.1 asks for)
  // Set by bindFullSizeTarget and cleared by bindWindow, which uses it to skip the GL call when
  // the window is already the destination.
  bool bound = false;
};

Target target;

// Stores the entry point in f, whose own type selects the cast, and reports whether one was found,
// so that lookups can be chained with &&.
template <typename F>
bool lookUp(F& f, const char* name) {
  f = reinterpret_cast<F>(eglGetProcAddress(name));
  return f != nullptr;
}

// Does the lookup once and remembers the answer, failure included, until forgetTarget resets it.
// Needs a current context, since it reads the extension string.
bool loadCalls() {
  if (target.tried) return target.usable;
  target.tried = true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // The extension string is checked first because eglGetProcAddress may return a non-null pointer
  // even for a function the context does not support.
  if (!extensions || !std::strstr(extensions, "GL_OES_framebuffer_object")) return false;
  FramebufferCalls& c = target.gl;
  // The chain stops at the first missing name, leaving later pointers null; usable is then false
  // and none of them is called.
  target.usable = lookUp(c.genFramebuffers, "glGenFramebuffersOES") && lookUp(c.bindFramebuffer, "glBindFramebufferOES") &&
                  lookUp(c.framebufferTexture, "glFramebufferTexture2DOES") &&
                  lookUp(c.genRenderbuffers, "glGenRenderbuffersOES") && lookUp(c.bindRenderbuffer, "glBindRenderbufferOES") &&
                  lookUp(c.renderbufferStorage, "glRenderbufferStorageOES") &&
                  lookUp(c.framebufferRenderbuffer, "glFramebufferRenderbufferOES") &&
                  lookUp(c.checkStatus, "glCheckFramebufferStatusOES") &&
                  lookUp(c.deleteFramebuffers, "glDeleteFramebuffersOES") &&
                  lookUp(c.deleteRenderbuffers, "glDeleteRenderbuffersOES");
  return target.usable;
}

// Doubles from 1 until v is reached: 1080 gives 2048, 1024 stays 1024, and 1 or less gives 1.
int powerOfTwoAtLeast(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Deletes whatever exists and zeroes the names, so a second call does nothing. It also serves a
// half-built target, as each name is tested on its own.
void release() {
  FramebufferCalls& c = target.gl;
  if (target.framebuffer) c.deleteFramebuffers(1, &target.framebuffer);
  if (target.depth) c.deleteRenderbuffers(1, &target.depth);
  if (target.colour) glDeleteTextures(1, &target.colour);
  target.framebuffer = target.colour = target.depth = 0;
  // Clearing the size keeps bindFullSizeTarget from taking a deleted target for a matching one.
  target.size[0] = target.size[1] = 0;
}

// The texture, a depth buffer as the window has, and the framebuffer over them.
bool make(int w, int h) {
  FramebufferCalls& c = target.gl;
  // The old objects go first, because the names below are overwritten and could not be deleted
  // afterwards.
  release();
  GLint activeUnit = GL_TEXTURE0, boundTexture = 0;
  // The texture binding belongs to a unit, so the active unit is saved before switching to unit 0,
  // and unit 0's binding is read only after the switch.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  target.texture[0] = powerOfTwoAtLeast(w);
  target.texture[1] = powerOfTwoAtLeast(h);
  glGenTextures(1, &target.colour);
  glBindTexture(GL_TEXTURE_2D, target.colour);
  // The default minifying filter expects mipmaps; with only level 0 defined, the texture would
  // count as incomplete and not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Without clamping, linear filtering at a border of the texture would blend in texels from the
  // opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // RGB like the window (no alpha to blend against), RGBA where RGB cannot be drawn into.
  c.genFramebuffers(1, &target.framebuffer);
  c.bindFramebuffer(GL_FRAMEBUFFER_OES, target.framebuffer);
  c.genRenderbuffers(1, &target.depth);
  c.bindRenderbuffer(GL_RENDERBUFFER_OES, target.depth);
  // Every attachment has the same size: the texture's.
  c.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, target.texture[0], target.texture[1]);
  c.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, target.depth);
  bool complete = false;
  // Each pass gives the same texture new storage and asks the driver again; the first format that
  // makes the framebuffer complete is kept.
  for (GLenum format : {GL_RGB, GL_RGBA}) {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), target.texture[0], target.texture[1], 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
    c.framebufferTexture(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, target.colour, 0);
    if (c.checkStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
      complete = true;
      break;
    }
  }
  // Binding goes back while unit 0 is still active, then the unit itself; the other order would
  // bind the texture to the wrong unit.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  glActiveTexture(static_cast<GLenum>(activeUnit));
  // On failure the window is bound again and the partial objects are deleted. The size stays 0 x
  // 0, so a later bindFullSizeTarget tries once more.
  if (!complete) {
    c.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    release();
    return false;
  }
  // Recorded only on success: this is the picture's size, which may be smaller than the texture's.
  target.size[0] = w;
  target.size[1] = h;
  return true;
}

// The enables a drawn quad must not meet, saved and switched off, then put back.
constexpr GLenum CAPABILITIES[] = {GL_BLEND, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_CULL_FACE,
                                   GL_LIGHTING, GL_FOG, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP};
// Kept apart from the list above because these are switched with glEnableClientState and
// glDisableClientState, not glEnable and glDisable.
constexpr GLenum CLIENT_ARRAYS[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};

// An array pointer as the framework left it (a client pointer, or an offset into a buffer).
struct ArrayPointer {
  GLint size = 0, type = 0, stride = 0, buffer = 0;
  void* pointer = nullptr;
};

// Reads back one array's full description, including the buffer it was set with, without which the
// pointer could not be told from an offset. For texture coordinates GL answers for the active
// client unit, so the caller selects that first.
ArrayPointer readPointer(GLenum sizeName, GLenum typeName, GLenum strideName, GLenum bufferName, GLenum pointerName) {
  ArrayPointer p;
  glGetIntegerv(sizeName, &p.size);
  glGetIntegerv(typeName, &p.type);
  glGetIntegerv(strideName, &p.stride);
  glGetIntegerv(bufferName, &p.buffer);
  glGetPointerv(pointerName, &p.pointer);
  return p;
}

}  // namespace

namespace kvplat_x11 {

// Reuses the target only when the picture size matches exactly, even if the texture would have the
// same size. The viewport is left alone: the frame has to be drawn into the lower left w x h
// pixels, as that is the part showTarget samples.
bool bindFullSizeTarget(int w, int h) {
  if (w <= 0 || h <= 0 || !loadCalls()) return false;
  if ((target.size[0] != w || target.size[1] != h) && !make(w, h)) return false;
  target.gl.bindFramebuffer(GL_FRAMEBUFFER_OES, target.framebuffer);
  target.bound = true;
  return true;
}

// Does nothing unless bindFullSizeTarget succeeded before, so it may be called on frames that went
// straight to the window.
void bindWindow() {
  if (!target.bound) return;
  target.gl.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
  target.bound = false;
}

// Draws one textured quad over the rectangle, in three steps: save the state, draw, restore. Does
// nothing when no target was made.
void showTarget(const int into[4]) {
  if (!target.framebuffer) return;
  // The window has to be the destination before drawing, since a texture must not be sampled while
  // it is being drawn into.
  bindWindow();
  glViewport(into[0], into[1], into[2], into[3]);
  // Save what the quad changes.
  GLboolean enabled[sizeof CAPABILITIES / sizeof CAPABILITIES[0]];
  // Only what was on is switched off, so the loop at the end needs to re-enable just those
  // entries. A scissor box left on, for one, would cut the picture.
  for (size_t i = 0; i < sizeof CAPABILITIES / sizeof CAPABILITIES[0]; ++i) {
    enabled[i] = glIsEnabled(CAPABILITIES[i]);
    if (enabled[i]) glDisable(CAPABILITIES[i]);
  }
  GLboolean arrays[sizeof CLIENT_ARRAYS / sizeof CLIENT_ARRAYS[0]];
  GLint activeUnit = GL_TEXTURE0, clientUnit = GL_TEXTURE0, boundTexture = 0, arrayBuffer = 0, matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  // The second unit (the framework's lightmaps and masks) must not modulate the quad.
  glActiveTexture(GL_TEXTURE1);
  const GLboolean secondUnit = glIsEnabled(GL_TEXTURE_2D);
  if (secondUnit) glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  // The texture coordinate array is per client unit; the queries, the pointer set for the quad and
  // its restoring all refer to unit 0 from here.
  glClientActiveTexture(GL_TEXTURE0);
  const GLboolean firstUnit = glIsEnabled(GL_TEXTURE_2D);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  GLint envMode = GL_MODULATE;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  for (size_t i = 0; i < sizeof CLIENT_ARRAYS / sizeof CLIENT_ARRAYS[0]; ++i) arrays[i] = glIsEnabled(CLIENT_ARRAYS[i]);
  const ArrayPointer vertices = readPointer(GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
                                            GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER);
  const ArrayPointer coords = readPointer(GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
                                          GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING,
                                          GL_TEXTURE_COORD_ARRAY_POINTER);
  GLfloat colour[4] = {1, 1, 1, 1};
  glGetFloatv(GL_CURRENT_COLOR, colour);

  // The picture fills the viewport: rows go bottom up in both.
  const GLfloat s = static_cast<GLfloat>(target.size[0]) / static_cast<GLfloat>(target.texture[0]);
  // The picture covers only part of the texture: 1920 x 1080 in 2048 x 2048 gives s = 0.9375 and t
  // of about 0.527, and the unused rest is never addressed.
  const GLfloat t = static_cast<GLfloat>(target.size[1]) / static_cast<GLfloat>(target.texture[1]);
  // Corners in triangle strip order: lower left, lower right, upper left, upper right. With both
  // matrices at identity, -1 to 1 spans the whole viewport.
  const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLfloat texels[] = {0, 0, s, 0, 0, t, s, t};
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // With a buffer bound, the addresses of quad and texels below would be taken as offsets into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, target.colour);
  // Replace takes the texel's colour as it is, without multiplying by the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  // An enabled array is read for each vertex drawn, so the framework's colour and normal pointers
  // must not take part.
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glTexCoordPointer(2, GL_FLOAT, 0, texels);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  // Put everything back.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(vertices.buffer));
  // The pointer call records whichever buffer is bound at that moment, so each array's own buffer
  // is bound just before it and the general binding comes back last.
  glVertexPointer(vertices.size, static_cast<GLenum>(vertices.type), vertices.stride, vertices.pointer);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(coords.buffer));
  glTexCoordPointer(coords.size, static_cast<GLenum>(coords.type), coords.stride, coords.pointer);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  for (size_t i = 0; i < sizeof CLIENT_ARRAYS / sizeof CLIENT_ARRAYS[0]; ++i) {
    if (arrays[i]) {
      glEnableClientState(CLIENT_ARRAYS[i]);
    } else {
      glDisableClientState(CLIENT_ARRAYS[i]);
    }
  }
  glColor4f(colour[0], colour[1], colour[2], colour[3]);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  // Unit 0 is still active here, so this and the two restores above reach the unit that was
  // changed.
  if (!firstUnit) glDisable(GL_TEXTURE_2D);
  // Each matrix mode has its own stack, so the pops select the same modes as the pushes; the saved
  // mode returns after both.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(static_cast<GLenum>(matrixMode));
  if (secondUnit) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
  }
  glActiveTexture(static_cast<GLenum>(activeUnit));
  glClientActiveTexture(static_cast<GLenum>(clientUnit));
  for (size_t i = 0; i < sizeof CAPABILITIES / sizeof CAPABILITIES[0]; ++i) {
    if (enabled[i]) glEnable(CAPABILITIES[i]);
  }
}

// Clears up to four bars through the scissor box, which limits glClear where the viewport does
// not. For a 1000 x 800 window and a picture of {100, 0, 800, 800}, the bars below and above have
// height 0 and are skipped, leaving 100 x 800 at x = 0 and at x = 900.
void clearOutside(int surfaceW, int surfaceH, const int picture[4]) {
  const int x0 = picture[0], y0 = picture[1], x1 = picture[0] + picture[2], y1 = picture[1] + picture[3];
  // A picture that covers the window leaves no bars, so no state is touched.
  if (x0 <= 0 && y0 <= 0 && x1 >= surfaceW && y1 >= surfaceH) return;
  const GLboolean scissoring = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  GLfloat clearColour[4] = {0, 0, 0, 0};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  // Below, above, left and right of the picture.
  const int bars[4][4] = {{0, 0, surfaceW, y0},
                          {0, y1, surfaceW, surfaceH - y1},
                          {0, y0, x0, picture[3]},
                          {x1, y0, surfaceW - x1, picture[3]}};
  for (const auto& b : bars) {
    // A picture reaching past an edge gives a negative size, which glScissor would reject as an
    // error, leaving the previous box in force for the clear.
    if (b[2] <= 0 || b[3] <= 0) continue;
    glScissor(b[0], b[1], b[2], b[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissoring) glDisable(GL_SCISSOR_TEST);
}

// Deletes nothing in GL, as the old names could belong to other objects in a new context. The
// looked-up calls are dropped too, so the next bindFullSizeTarget checks the extension and builds
// everything again.
void forgetTarget() { target = Target(); }

}  // namespace kvplat_x11
