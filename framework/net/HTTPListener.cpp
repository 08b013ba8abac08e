/*
 * Sorts an exchange's end into success or failure; other event types, and sources that are null or
 * not connections, are dropped.
 */
#include "framework/net/HTTPListener.h"

#include "framework/net/HTTP.h"

void kivo_net_HTTPListener::handleEvent(int32_t type, lang_Object* source, lang_Object*) {
  auto* connection = dynamic_cast<kivo_net_HTTPConnection*>(source);
  if (!connection) return;
  if (type == kivo_HTTP::EVENT_DONE) {
    onSuccess(connection);
  } else if (type == kivo_HTTP::EVENT_FAILED || type == kivo_HTTP::EVENT_CANCELLED) {
    onFailure(connection);
  }
}
