#include "framework/net/GlobalTransport.h"

#include <cstring>
#include <string>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "framework/crypto/SHA256.h"
#include "framework/net/GlobalTransportConstants.h"
#include "native/Time.h"

namespace {

// Bytes of the salted device digest sent, as hex.
constexpr int32_t DEVICE_DIGEST_BYTES = 16;

std::u16string textOf(const lang_String__ref& s) { return s ? std::u16string(s->view()) : std::u16string(); }

// Stable for one install, unlinkable to the identifier without the install's own salt.
std::u16string deviceDigest() {
  lang_String__ref id = kivo_Platform::getDeviceID();
  if (!id) return u"";
  const std::string salted = id->toUtf8() + ":" + std::to_string(kivo_Platform::getInstallTime());
  ArrayRef<int8_t> bytes = Array<int8_t>::make(static_cast<int32_t>(salted.size()));
  if (!salted.empty()) std::memcpy(bytes->data, salted.data(), salted.size());
  kivo_crypto_SHA256 sha;
  sha.update(bytes.get(), 0, bytes->length);
  ArrayRef<int8_t> sum = kivo_crypto_Digest::digestToArray(&sha);
  static const char16_t HEX[] = u"0123456789abcdef";
  std::u16string out;
  for (int32_t i = 0; i < DEVICE_DIGEST_BYTES; ++i) {
    const int v = (*sum)[i] & 0xFF;
    out += HEX[v >> 4];
    out += HEX[v & 15];
  }
  return out;
}

}  // namespace

kivo_net_GlobalTransport__ref kivo_net_GlobalTransport::getInstance(lang_String* gameId) {
  static const kivo_net_GlobalTransport__ref instance(new kivo_net_GlobalTransport(gameId));
  return instance;
}

kivo_net_GlobalTransport::kivo_net_GlobalTransport(lang_String* id)
    : kivo_net_Transport(id),
      socket(new kivo_net_UDPSocket()),
      server(new kivo_net_UDPConnection(this)),
      serverAddress(new kivo_net_UDPAddress(0, kivo_net_GlobalTransportConstants::SERVER_PORT)),
      peer(new kivo_net_UDPConnection(this)),
      players(Array<kivo_net_UDPAddress__ref>::make(4)) {
  for (auto& p : *players) p = kivo_net_UDPAddress__ref(new kivo_net_UDPAddress());
  // A malformed setting leaves address 0, which findMatch refuses.
  guarded([this] {
    serverAddress->address = kivo_net_UDPAddress::parse(kivo_net_GlobalTransportConstants::serverAddress().get());
  });
  state = STATE_IDLE;
}

lang_String__ref kivo_net_GlobalTransport::clientText() {
  const std::u16string sep(kivo_net_GlobalTransportConstants::SEPARATOR->view());
  return lang_String::fromUtf16(textOf(kivo_Application::getStaticRef()) + sep +
                                textOf(kivo_Application::getStaticRef2()) + sep + deviceDigest());
}

bool kivo_net_GlobalTransport::openSocket() {
  if (socket->descriptor >= 0) return true;
  kivo_net_NetworkInfo__ref info = kivo_net_NetworkInfo::get();
  if (!info || info->address == 0) {
    fail(NO_NETWORK.get());
    return false;
  }
  kivo_net_UDPAddress__ref own(new kivo_net_UDPAddress(info->address, 0));
  // No broadcast: nothing here is ever meant for more than one host.
  if (!socket->open(own.get(), false, false)) {
    socket->close();
    fail(SOCKET_FAILED.get());
    return false;
  }
  localAddress->set(info->address, socket->getLocalPort());
  networkInfo = info;
  kivo_Platform::post(this);
  return true;
}

void kivo_net_GlobalTransport::closeSockets() {
  socket->close();
  networkInfo = nullptr;
}

void kivo_net_GlobalTransport::findMatch(kivo_net_MatchRequest* r) {
  if (state == STATE_IN_MATCH && match) {
    kivo_net_Match__ref old = match;
    leave();
    endMatch(old.get(), false);
  }
  if (match) match->active = false;
  server->close(true);
  peer->close(true);
  if (r) request = r;
  if (!openSocket()) return;
  kivo_net_Message* m = sendBuffer.get();
  const bool built = guarded([&] {
    m->clear();
    m->writeInt(MAGIC);
    m->writeByte(VERSION);
    m->writeUTF(gameId.get());
    m->writeUTF(clientText().get());
    m->writeByte(request->subcode);
    m->writeByte(request->code);
    m->writeInt(request->matchValue);
    m->writeInt(request->param1);
    m->writeInt(request->param2);
    localAddress->write(m);
    m->flip();
  });
  // The request travels as one record: at most 255 bytes, to a plain unicast server.
  if (!built || m->remaining() > kivo_net_UDPConnection::MAX_PAYLOAD || !usableUnicast(serverAddress.get())) {
    state = STATE_IDLE;
    fail(SERVER_LOST.get());
    return;
  }
  server->open(networkInfo.get(), socket.get(), serverAddress.get(),
               static_cast<int32_t>(native_current_time_millis() & 0xFFFF));
  server->send(MSG_REQUEST, m);
  state = STATE_SEARCHING;
}

void kivo_net_GlobalTransport::leave() {
  state = STATE_IDLE;
  server->close(true);
  peer->close(true);
  if (match) match->active = false;
}

bool kivo_net_GlobalTransport::sendData(kivo_net_Match* m, kivo_net_Message* payload) {
  if (m != match.get() || state != STATE_IN_MATCH) return false;
  peer->send(MSG_DATA, payload);
  return state == STATE_IN_MATCH;
}

void kivo_net_GlobalTransport::step() {
  receiveAll(socket.get(), [this](int32_t sid, const kivo_net_UDPAddress* from) {
    // Session id and sender both, never the id alone.
    kivo_net_UDPConnection* c = nullptr;
    if (peer->matches(sid, from)) {
      c = peer.get();
    } else if (server->matches(sid, from)) {
      c = server.get();
    }
    if (c) c->receive(receiveBuffer.get());
    return c != nullptr;
  });
  guarded([this] { peer->update(); });
  guarded([this] { server->update(); });
}

void kivo_net_GlobalTransport::onMessage(kivo_net_UDPConnection* c, int32_t type, kivo_net_Message* payload) {
  if (c == server.get()) {
    if (type == MSG_FOUND && state == STATE_SEARCHING) {
      matchFound(payload);
    } else {
      closeWithLoss(c, type == MSG_FOUND);
    }
    return;
  }
  if (type == MSG_HELLO && state == STATE_CONNECTING) {
    state = STATE_IN_MATCH;
    kivo_net_Match__ref started = match;
    fireEvent(EVENT_MATCH, started.get());
  } else if (type == MSG_DATA && state == STATE_IN_MATCH) {
    if (!match->received(payload)) closeWithLoss(c, false);
  } else {
    closeWithLoss(c, type == MSG_HELLO);
  }
}

void kivo_net_GlobalTransport::matchFound(kivo_net_Message* payload) {
  int32_t index = -1, sid = 0;
  bool parsed = false;
  if (payload->remaining() >= FOUND_SIZE) {
    parsed = guarded([&] {
      index = payload->readByte();
      sid = payload->readShort() & 0xFFFF;
      for (auto& p : *players) p->read(payload);
    });
  }
  const int32_t other = 1 - index;
  kivo_net_UDPAddress* partner = nullptr;
  if (parsed && (index == 0 || index == 1)) {
    // Behind one public address (the port differs per device): the private address reaches it.
    const bool samePublic = (*players)[1]->address == (*players)[3]->address;
    partner = (*players)[other * 2 + (samePublic ? 0 : 1)].get();
  }
  const bool usable = partner && usableUnicast(partner);
  server->close(true);
  if (!usable) {
    state = STATE_IDLE;
    fail(SERVER_LOST.get());
    return;
  }
  lang_String__ref name0 = kivo_net_UDPAddress::format((*players)[1].get());
  lang_String__ref name1 = kivo_net_UDPAddress::format((*players)[3].get());
  match = kivo_net_Match__ref(new kivo_net_Match(index, name0.get(), name1.get(), request.get(), this));
  state = STATE_CONNECTING;
  peer->open(networkInfo.get(), socket.get(), partner, sid);
  peer->send(MSG_HELLO, nullptr);
}

bool kivo_net_GlobalTransport::usableUnicast(const kivo_net_UDPAddress* a) const {
  const uint32_t v = static_cast<uint32_t>(a->address);
  const bool multicast = (v >> 28) == 0xE;
  const bool localBroadcast =
      networkInfo && networkInfo->broadcast != 0 && v == static_cast<uint32_t>(networkInfo->broadcast);
  return v != 0 && v != 0xFFFFFFFFu && !multicast && !localBroadcast && a->port > 0 && a->port <= 65535;
}

void kivo_net_GlobalTransport::closeWithLoss(kivo_net_UDPConnection* c, bool byRemote) {
  c->close(true);
  onConnectionClosed(c, byRemote);
}

void kivo_net_GlobalTransport::onConnectionClosed(kivo_net_UDPConnection* c, bool byRemote) {
  if (c == peer.get() && state == STATE_CONNECTING) {
    // The partner never answered: ask the server again.
    state = STATE_IDLE;
    findMatch(request.get());
  } else if (c == peer.get() && state == STATE_IN_MATCH) {
    kivo_net_Match__ref m = match;
    leave();
    endMatch(m.get(), byRemote);
  } else if (c == server.get() && state == STATE_SEARCHING) {
    state = STATE_IDLE;
    fail(SERVER_LOST.get());
  }
}
