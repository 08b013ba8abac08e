/*
 * Wraps IPv4 datagram sockets as plain descriptors that the caller owns from open until close.
 * Endpoints stay in host order and are swapped only where they meet a socket structure. Sending
 * checks the destination against the loopback guard first, while receiving accepts whatever the
 * socket delivers. The interface query tries the settings, then the guard's loopback answer, and
 * only then the real interfaces.
 */
#include "native/Udp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "native/Interfaces.h"
#include "native/platform/host.h"

namespace {

constexpr int kBufferBytes = 16384;
// Oversize datagrams are skipped, but not forever within one call.
constexpr int kMaxSkipped = 64;

sockaddr_in toSockaddr(const kv_udp_endpoint& e) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(static_cast<uint32_t>(e.address));
  sa.sin_port = htons(static_cast<uint16_t>(e.port));
  return sa;
}

// The address is unsigned so that the top byte shifts down without a sign: 0xC0A80001 gives
// 192.168.0.1.
std::string dotted(uint32_t a) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
  return buf;
}

bool setInt(int fd, int option, int value) {
  return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

// A dotted address from the layer's settings; false when unset or malformed.
bool settingAddress(const char* name, int32_t& out) {
  const std::string v = kvplat_setting(name);
  in_addr a{};
  // A failed parse returns before out is written, so the caller's value survives.
  if (v.empty() || inet_pton(AF_INET, v.c_str(), &a) != 1) return false;
  out = static_cast<int32_t>(ntohl(a.s_addr));
  return true;
}

}  // namespace

bool kv_udp_destination_allowed(int32_t address) {
  return kvplat_ipv4_is_loopback(static_cast<uint32_t>(address)) || !kvplat_net_guard();
}

int32_t native_udp_open(kv_udp_endpoint& local, bool broadcast, bool reuse) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  // From here each step runs only if the earlier ones succeeded, and any failure reaches the
  // single close below.
  bool ok = flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  ok = ok && setInt(fd, SO_SNDBUF, kBufferBytes) && setInt(fd, SO_RCVBUF, kBufferBytes);
  // Address reuse has to be set before bind, which is the call it affects.
  if (ok && reuse) ok = setInt(fd, SO_REUSEADDR, 1);
  if (ok && broadcast) ok = setInt(fd, SO_BROADCAST, 1);
  sockaddr_in sa = toSockaddr(local);
  ok = ok && bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  // Port 0 lets the system choose a port, so the choice is read back for the caller.
  if (ok && local.port == 0) {
    socklen_t len = sizeof sa;
    ok = getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
    if (ok) local.port = ntohs(sa.sin_port);
  }
  // A half-made socket would keep its port and its descriptor for nothing.
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void native_udp_send(int32_t descriptor, const int8_t* bytes, int32_t n, const kv_udp_endpoint& to) {
  if (descriptor < 0 || n < 0) return;
  const std::string where = dotted(static_cast<uint32_t>(to.address)) + ":" + std::to_string(to.port);
  if (!kv_udp_destination_allowed(to.address)) {
    kvplat_trace("udp", "BLOCKED " + where);
    return;
  }
  kvplat_trace("udp", "send " + where + " " + std::to_string(n));
  sockaddr_in sa = toSockaddr(to);
  (void)sendto(descriptor, bytes, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

int32_t native_udp_receive(int32_t descriptor, int8_t* bytes, int32_t capacity, kv_udp_endpoint& sender) {
  if (descriptor < 0 || capacity < 0) return -1;
  // At most 65 datagrams are read per call; if all are oversize the result is -1, even though more
  // may be waiting.
  for (int skipped = 0; skipped <= kMaxSkipped; ++skipped) {
    sockaddr_in from{};
    // One spare byte would still let a cut datagram pass for whole; MSG_TRUNC tells for sure.
    iovec iov{bytes, static_cast<size_t>(capacity)};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t n = recvmsg(descriptor, &msg, MSG_DONTWAIT);
    // An empty datagram gives 0, which is a valid receipt and distinct from -1.
    if (n < 0) return -1;
    // The oversize datagram has already left the queue, so the next pass reads the one after it.
    if (msg.msg_flags & MSG_TRUNC) continue;
    sender.address = static_cast<int32_t>(ntohl(from.sin_addr.s_addr));
    sender.port = ntohs(from.sin_port);
    return static_cast<int32_t>(n);
  }
  return -1;
}

void native_udp_close(int32_t& descriptor) {
  if (descriptor == -1) return;
  ::close(descriptor);
  // Clearing the caller's variable makes a second close harmless; the system may already have
  // reused the number for another file.
  descriptor = -1;
}

void native_net_interface_info(int32_t& address, int32_t& broadcast) {
  if (settingAddress("KV_NET_IFADDR", address)) {
    // The broadcast setting is read only when the address setting is valid; without it, 0 replaces
    // any old value.
    if (!settingAddress("KV_NET_BROADCAST", broadcast)) broadcast = 0;
    return;
  }
  // The real walk would hand the transport a real network to broadcast on.
  if (kvplat_net_guard()) {
    address = 0x7F000001;
    broadcast = 0x7FFFFFFF;
    return;
  }
  kv_pick_local_address(kv_list_interfaces(), address, broadcast);
}

std::string native_net_match_server(const char* fallback) { return kvplat_setting("KV_MATCH_SERVER", fallback); }

void native_net_init() {}

void native_udp_local_address_probe() {
  int32_t address = 0, broadcast = 0;
  native_net_interface_info(address, broadcast);
}
