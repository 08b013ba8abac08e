/*
 * Forwards window and frame requests to the installed backend's table of function pointers.
 * Without a backend or the hook in question, actions do nothing and queries answer -1, false or 0.
 */
#include "native/platform/backend.h"

#include <atomic>

#include "native/platform/State.h"
#include "native/platform/host.h"

namespace {

std::atomic<const kvplat_backend*> current{nullptr};

}  // namespace

// Stores only the pointer, so the table must outlive its use.
void kvplat_set_backend(const kvplat_backend* backend) { current = backend; }

const kvplat_backend* kvplat_current_backend() { return current; }

namespace kvplat {

int backendEventFd() {
  // Loaded once, so the test and the call use the same table even if another is installed
  // meanwhile.
  const kvplat_backend* b = current;
  return b && b->eventFd ? b->eventFd() : -1;
}

void backendPump() {
  const kvplat_backend* b = current;
  if (b && b->pump) b->pump();
}

bool backendCapture(const std::string& path) {
  const kvplat_backend* b = current;
  return b && b->capture && b->capture(path);
}

void backendPresent() {
  const kvplat_backend* b = current;
  if (b && b->present) b->present();
}

void backendBeginFrame() {
  const kvplat_backend* b = current;
  if (b && b->beginFrame) b->beginFrame();
}

}  // namespace kvplat

void kvplat_to_surface(int rect[4]) {
  const kvplat_backend* b = current;
  if (b && b->toSurface) b->toSurface(rect);
}

int kvplat_window_rotation() {
  const kvplat_backend* b = current;
  return b && b->windowRotation ? b->windowRotation() : 0;
}
