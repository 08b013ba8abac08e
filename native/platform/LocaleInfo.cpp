// The locale: KV_LANG, else the usual environment variables.

#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/locale_info.h"

int locale_get(char** language, char** region) {
  std::string v = kvplat_setting("KV_LANG");
  if (v.empty()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      v = kvplat_setting(name);
      // The first non-empty variable wins, so LC_ALL overrides LANG.
      if (!v.empty()) break;
    }
  }
  // "de_DE.UTF-8@euro": language "de", region "DE".
  v = v.substr(0, v.find_first_of(".@"));
  std::string lang = v.substr(0, v.find('_'));
  // Without an underscore, as in "en", the region stays empty and is returned as null.
  std::string reg = v.find('_') == std::string::npos ? "" : v.substr(v.find('_') + 1);
  // These name no language, so both results become null.
  if (lang == "C" || lang == "POSIX") lang.clear(), reg.clear();
  // The text belongs to keep, which shares it between callers: they must neither free nor change
  // it.
  if (language) *language = lang.empty() ? nullptr : const_cast<char*>(kvplat::keep(lang));
  if (region) *region = reg.empty() ? nullptr : const_cast<char*>(kvplat::keep(reg));
  return LOCALE_SUCCESS;
}
