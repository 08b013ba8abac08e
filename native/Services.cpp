#include "native/Services.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "native/TextConversion.h"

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
