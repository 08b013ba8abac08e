#include "native/Loop.h"

#include <atomic>

#include "native/Services.h"

int32_t kv_network_state = 0;

namespace {
std::atomic<bool> running{false};
}  // namespace

bool kv_loop_running() { return running.load(); }

void kv_loop_set_running(bool on) { running.store(on); }

void native_request_exit() {
  native_install_dispose_callback();
  running.store(false);
}
