// The tablet's small services: sensors, the virtual keyboard, network status, device
// information, locale, payment and link opening.

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/deviceinfo.h"
#include "native/platform/host.h"
#include "native/platform/locale_info.h"
#include "native/platform/navigator.h"
#include "native/platform/netstatus.h"
#include "native/platform/paymentservice.h"
#include "native/platform/sensor.h"
#include "native/platform/virtualkeyboard.h"

extern char** environ;

namespace {

// Set by show and hide, whether or not the state changes, and cleared by servicesReset.
bool keyboardVisible = false;
int keyboardShows = 0;
int keyboardHides = 0;
// Negative leaves the answer to the setting and the interfaces; 1 means available, 0 unavailable.
int netOverride = -1;
bool orientationAnswer = false;
// Guards links, which navigator_invoke appends to and kvplat_invoked_links copies.
std::mutex linksMutex;
std::vector<std::string> links;

bool anyInterfaceUp() {
  struct ifaddrs* list = nullptr;
  // A failed query counts as no network; there is no list to free then.
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (struct ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    // An interface can be up without being operational, so both flags are required.
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    // Only an IPv4 or IPv6 address counts; entries of other families, such as link-layer ones,
    // leave the search going.
    up = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

// Strings handed out by the services live for the whole run.
const char* keep(const std::string& s) {
  static std::mutex m;
  // Each string is held by pointer so that it stays put when the vector grows; short strings store
  // their text inside the object, and moving them would break pointers already handed out.
  static std::vector<std::unique_ptr<std::string>> kept;
  std::lock_guard<std::mutex> g(m);
  for (const auto& k : kept) {
    // Equal text shares one copy, so repeated queries with the same answers do not add to the
    // list.
    if (*k == s) return k->c_str();
  }
  kept.push_back(std::make_unique<std::string>(s));
  return kept.back()->c_str();
}

bool isWebLink(const std::string& uri) {
  auto startsWith = [&](const char* p) { return strncasecmp(uri.c_str(), p, std::strlen(p)) == 0; };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and do not fall under the 0x21
  // limit.
  for (unsigned char c : uri) {
    if (c < 0x21 || c == 0x7F) return false;  // no spaces or controls
  }
  return true;
}

void openWithDesktop(const std::string& uri) {
  // No shell: the link is one argument of xdg-open.
  char program[] = "xdg-open";
  // argv needs writable, terminated text, so the link is copied and the terminator added by hand.
  std::vector<char> arg(uri.begin(), uri.end());
  arg.push_back('\0');
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid;
  // Searches PATH for the program and returns an error number instead of setting errno. Once it
  // returns, the child no longer needs the local argument buffers.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start xdg-open for %s\n", uri.c_str());
    return;
  }
  // Never wait on the main thread: a helper thread reaps the child so no zombie stays.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

namespace kvplat {

void netAvailableOverride(int value) { netOverride = value; }

// Returns the keyboard, network override and recorded links to their start values. Strings from
// keep are left alone, as callers may still hold them.
void servicesReset() {
  keyboardVisible = false;
  keyboardShows = keyboardHides = 0;
  netOverride = -1;
  std::lock_guard<std::mutex> g(linksMutex);
  links.clear();
}

void noteOrientationAnswer(bool willRotate) { orientationAnswer = willRotate; }
bool lastOrientationAnswer() { return orientationAnswer; }

}  // namespace kvplat

bool sensor_is_supported(sensor_type_t) { return kvplat::settingTruthy("KV_SENSOR"); }
int sensor_stop_events(sensor_type_t) { return 0; }
int sensor_get_domain() { return kvplat::SENSOR_DOMAIN; }
int paymentservice_get_domain() { return kvplat::PAYMENT_DOMAIN; }

void virtualkeyboard_show() {
  keyboardVisible = true;
  // Counts calls, not changes: two shows in a row add two.
  ++keyboardShows;
  kvplat_trace("keyboard", "show");
}

void virtualkeyboard_hide() {
  keyboardVisible = false;
  ++keyboardHides;
  kvplat_trace("keyboard", "hide");
}

bool kvplat_keyboard_visible() { return keyboardVisible; }
int kvplat_keyboard_show_count() { return keyboardShows; }
int kvplat_keyboard_hide_count() { return keyboardHides; }

int netstatus_get_availability(bool* available) {
  if (!available) return NETSTATUS_FAILURE;
  if (netOverride >= 0) {
    *available = netOverride == 1;
  } else if (std::string v = kvplat_setting("KV_NET_AVAILABLE"); !v.empty()) {
    *available = v == "1";
  } else {
    *available = kvplat_net_guard() || anyInterfaceUp();
  }
  return NETSTATUS_SUCCESS;
}

int deviceinfo_get_data(deviceinfo_data_t* out) {
  if (!out) return DEVICEINFO_FAILURE;
  // Zeroed first, so the name and release read as empty strings if uname fails.
  struct utsname u = {};
  uname(&u);
  const std::string model = kvplat_setting("KV_DEVICE_MODEL");
  // An unset model is reported as null, whereas an unset hardware id below becomes an empty
  // string.
  out->model_name = model.empty() ? nullptr : keep(model);
  out->os_name = keep(kvplat_setting("KV_DEVICE_OS", u.sysname));
  out->os_version = keep(kvplat_setting("KV_DEVICE_OS_VERSION", u.release));
  out->hardware_id = keep(kvplat_setting("KV_HWADDR"));
  return DEVICEINFO_SUCCESS;
}

// Only clears the fields. The strings belong to keep and may be shared with other callers, so
// freeing them here would break those.
void deviceinfo_free_data(deviceinfo_data_t* data) {
  if (data) *data = {};
}

int locale_get(char** language, char** region) {
  std::string v = kvplat_setting("KV_LANG");
  if (v.empty()) {
    // Tried in order, and the first non-empty one wins.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      v = kvplat_setting(name);
      if (!v.empty()) break;
    }
  }
  // "de_DE.UTF-8@euro": language "de", region "DE".
  v = v.substr(0, v.find_first_of(".@"));
  std::string lang = v.substr(0, v.find('_'));
  // "de" alone has no region; the check also avoids npos + 1, which wraps to 0 and would return
  // the language as the region.
  std::string reg = v.find('_') == std::string::npos ? "" : v.substr(v.find('_') + 1);
  if (lang == "C" || lang == "POSIX") lang.clear(), reg.clear();
  // Either output may be null when the caller does not want it. The const is cast away only for
  // the signature; the text is shared and must not be changed or freed.
  if (language) *language = lang.empty() ? nullptr : const_cast<char*>(keep(lang));
  if (region) *region = reg.empty() ? nullptr : const_cast<char*>(keep(reg));
  return LOCALE_SUCCESS;
}

int navigator_request_events(int) { return 0; }
int navigator_get_domain() { return kvplat::NAVIGATOR_DOMAIN; }

// Returns 0 for an accepted web link, whether or not it was opened, and -1 for a refused one. A
// null uri is handled as an empty link, so it is refused.
int navigator_invoke(const char* uri, char** err) {
  if (err) *err = nullptr;
  const std::string link = uri ? uri : "";
  {
    // Refused links are recorded too, since this comes before the check. The block releases the
    // lock before tracing and starting a process.
    std::lock_guard<std::mutex> g(linksMutex);
    links.push_back(link);
  }
  if (!isWebLink(link)) {
    kvplat_trace("invoke-refused", link);
    return -1;
  }
  kvplat_trace("invoke", link);
  // Under the guard a link is only recorded, whatever KV_INVOKE asks.
  const std::string how = kvplat_net_guard() ? "log" : kvplat_setting("KV_INVOKE", "xdg-open");
  // Any value other than "xdg-open" just records the link.
  if (how == "xdg-open") openWithDesktop(link);
  return 0;
}

int navigator_event_get_orientation_angle(bps_event_t* event) { return event ? event->angle : 0; }

int navigator_orientation_check_response(bps_event_t*, bool will_rotate) {
  kvplat::noteOrientationAnswer(will_rotate);
  kvplat_trace("orient-check-response", will_rotate ? "true" : "false");
  return 0;
}

int navigator_done_orientation(bps_event_t*) { return 0; }

std::vector<std::string> kvplat_invoked_links() {
  // Returns a copy made under the lock, so the caller can walk it while new links arrive.
  std::lock_guard<std::mutex> g(linksMutex);
  return links;
}
