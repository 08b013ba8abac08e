#include "native/Loop.h"

#include <atomic>

int32_t kv_network_state = 0;

namespace {
std::atomic<bool> running{false};
}  // namespace

bool kv_loop_running() { return running.load(); }

void kv_loop_set_running(bool on) { running.store(on); }

void kv_dispose_nothing(lang_Object*) noexcept {}

void native_request_exit() {
  kv_set_dispose_callback(&kv_dispose_nothing);
  running.store(false);
}
