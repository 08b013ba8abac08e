// The navigator: links (recorded, and opened with the desktop's handler unless the loopback guard
// or KV_INVOKE says otherwise) and the orientation handshake.

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/host.h"
#include "native/platform/navigator.h"

extern char** environ;

namespace {

bool orientationAnswer = false;
std::mutex linksMutex;
std::vector<std::string> links;

bool isWebLink(const std::string& uri) {
  auto startsWith = [&](const char* p) { return strncasecmp(uri.c_str(), p, std::strlen(p)) == 0; };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  for (unsigned char c : uri) {
    if (c < 0x21 || c == 0x7F) return false;  // no spaces or controls
  }
  return true;
}

void openWithDesktop(const std::string& uri) {
  // No shell: the link is one argument of xdg-open.
  char program[] = "xdg-open";
  std::vector<char> arg(uri.begin(), uri.end());
  arg.push_back('\0');
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid;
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

void servicesReset() {
  keyboardReset();
  netAvailableOverride(-1);
  std::lock_guard<std::mutex> g(linksMutex);
  links.clear();
}

void noteOrientationAnswer(bool willRotate) { orientationAnswer = willRotate; }
bool lastOrientationAnswer() { return orientationAnswer; }

}  // namespace kvplat

int navigator_request_events(int) { return 0; }
int navigator_get_domain() { return kvplat::NAVIGATOR_DOMAIN; }

int navigator_invoke(const char* uri, char** err) {
  if (err) *err = nullptr;
  const std::string link = uri ? uri : "";
  {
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
  std::lock_guard<std::mutex> g(linksMutex);
  return links;
}
