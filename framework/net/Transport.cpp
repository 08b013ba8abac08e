/*
 * Drives a transport from the platform's posted calls and supplies the state its subclasses share.
 * Each run advances tick, performs the subclass's step, then either posts itself again or closes
 * the sockets, depending on the state that step left. The base versions of the overridable methods
 * do nothing, and sendData refuses.
 */
#include "framework/net/Transport.h"

#include "framework/core/Platform.h"
#include "framework/net/GlobalTransport.h"
#include "framework/net/LocalTransport.h"
#include "framework/net/Match.h"
#include "framework/net/UDPConnection.h"

const lang_String__ref kivo_net_Transport::LOCAL = lang_String::literal(u"local");
const lang_String__ref kivo_net_Transport::GLOBAL = lang_String::literal(u"global");
const lang_String__ref kivo_net_Transport::NO_NETWORK = lang_String::literal(u"No network connection available");
const lang_String__ref kivo_net_Transport::SOCKET_FAILED = lang_String::literal(u"Could not open a network socket");
const lang_String__ref kivo_net_Transport::SERVER_LOST =
    lang_String::literal(u"Lost the connection to the match server");

kivo_net_Transport__ref kivo_net_Transport::create(lang_String* type, lang_String* gameId) {
  if (!type) return nullptr;
  if (type->equals(LOCAL.get())) return kivo_net_LocalTransport::getInstance(gameId);
  if (type->equals(GLOBAL.get())) return kivo_net_GlobalTransport::getInstance(gameId);
  return nullptr;
}

kivo_net_Transport::kivo_net_Transport(lang_String* id)
    : gameId(id ? lang_String__ref(id) : lang_String::literal(u"")),
      receiveBuffer(new kivo_net_Message()),
      sendBuffer(new kivo_net_Message()),
      localAddress(new kivo_net_UDPAddress()),
      request(new kivo_net_MatchRequest()) {
  // Receiving reuses this one buffer, so a payload handed to onMessage must be copied if it is
  // needed after the next datagram.
  receiveBuffer->allocate(kivo_net_UDPConnection::MAX_DATAGRAM);
  sendBuffer->allocate(kivo_net_Match::MAX_MESSAGE + 1);
}

kivo_net_Transport::~kivo_net_Transport() {
  // A match may be held elsewhere and keeps a raw pointer to this transport; clearing active makes
  // its send return before using that pointer.
  if (match) match->active = false;
}

void kivo_net_Transport::findMatch(kivo_net_MatchRequest*) {}
void kivo_net_Transport::leave() {}
void kivo_net_Transport::onMessage(kivo_net_UDPConnection*, int32_t, kivo_net_Message*) {}
void kivo_net_Transport::onConnectionClosed(kivo_net_UDPConnection*, bool) {}
bool kivo_net_Transport::sendData(kivo_net_Match*, kivo_net_Message*) { return false; }
void kivo_net_Transport::step() {}
void kivo_net_Transport::closeSockets() {}

void kivo_net_Transport::run() {
  ++tick;
  // A throwing step must not skip the code below, or the transport would neither be posted again
  // nor close its sockets.
  guarded([this] { step(); });
  // Read after the step, so a change to idle during it closes the sockets in this same run and
  // ends the posting.
  if (state == STATE_IDLE) {
    closeSockets();
  } else {
    kivo_Platform::post(this);
  }
}

void kivo_net_Transport::endMatch(kivo_net_Match* match, bool byRemote) {
  if (match) match->fireEvent(byRemote ? kivo_net_Match::EVENT_CLOSED : kivo_net_Match::EVENT_LOST, nullptr);
}

void kivo_net_Transport::fail(lang_String* text) { fireEvent(EVENT_ERROR, text); }
