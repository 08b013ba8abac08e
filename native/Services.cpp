#include "native/Services.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "native/TextConversion.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"
#include "native/platform/netstatus.h"
#include "native/platform/virtualkeyboard.h"

void native_print_line(const lang_String* text) {
  char* line = native_string_to_cstring(text);
  std::printf("%s\n", line ? line : "null");
  std::fflush(stdout);
  std::free(line);
}

int32_t native_identity_hash(const lang_Object* object) noexcept { return object ? object->identityHash() : 0; }

void native_set_peer(lang_Object* object, lang_Object* peer) noexcept {
  if (object) object->setNativePeer(peer);
}

void native_abort() { std::abort(); }

void native_install_dispose_callback() noexcept { kv_set_dispose_callback(&kv_release_peer); }

bool kv_link_allowed(const lang_String* link, std::string& out) {
  if (!native_string_to_plain_text(link, out)) return false;
  if (strncasecmp(out.c_str(), "http://", 7) == 0 || strncasecmp(out.c_str(), "https://", 8) == 0) return true;
  out.clear();
  return false;
}

void native_keyboard_show() { virtualkeyboard_show(); }

void native_keyboard_hide() { virtualkeyboard_hide(); }

bool native_network_available() {
  bool available = false;
  return netstatus_get_availability(&available) == NETSTATUS_SUCCESS && available;
}

void native_navigator_invoke(const lang_String* link) {
  std::string text;
  if (kv_link_allowed(link, text)) {
    navigator_invoke(text.c_str(), nullptr);
    return;
  }
  // The trace shows what was refused without letting the link write lines of its own.
  std::string shown;
  if (link) {
    for (char16_t u : link->view()) shown += (u >= 0x20 && u < 0x7F) ? static_cast<char>(u) : '?';
  }
  kvplat_trace("invoke-refused", link ? shown : "null");
}
