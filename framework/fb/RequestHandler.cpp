/*
 * Sends Graph requests and turns each transfer's end into one report to the service. request()
 * builds the parameter list, with the token added, and starts a transfer with this object as
 * listener; handleEvent() then detaches and passes the result to onSuccess() or onError(). No
 * per-request state is kept here, so several transfers can run at once. The service link may be
 * cleared while one is running, so it is tested before each report.
 */
#include "framework/fb/RequestHandler.h"

#include "framework/fb/GenericService.h"
#include "framework/fb/LoginHandlerExternal.h"
#include "framework/net/JSONUtils.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/util/ObjectMap.h"

const lang_String__ref kivo_fb_RequestHandler::GRAPH_URL_DEFAULT = lang_String::literal(u"https://graph.facebook.com/");
lang_String__ref kivo_fb_RequestHandler::GRAPH_URL = GRAPH_URL_DEFAULT;
const lang_String__ref kivo_fb_RequestHandler::POST_METHOD = lang_String::literal(u"POST");
const lang_String__ref kivo_fb_RequestHandler::READ_METHOD = lang_String::literal(u"GET");
const lang_String__ref kivo_fb_RequestHandler::ERROR_KEY = lang_String::literal(u"error");
const lang_String__ref kivo_fb_RequestHandler::ERROR_KIND_KEY = lang_String::literal(u"type");
const lang_String__ref kivo_fb_RequestHandler::ERROR_MESSAGE_KEY = lang_String::literal(u"message");
const lang_String__ref kivo_fb_RequestHandler::TOKEN_REJECTED = lang_String::literal(u"OAuthException");
const lang_String__ref kivo_fb_RequestHandler::FIXED_KEY = lang_String::literal(u"format");
const lang_String__ref kivo_fb_RequestHandler::FIXED_VALUE = lang_String::literal(u"json");

// Returns alternating keys and values, or null when the parameters are too short for count or the
// pairs exceed the limit. pairs is written only on success.
ArrayRef<lang_String__ref> kivo_fb_RequestHandler::buildPairs(lang_String* token, const Array<lang_String__ref>* parameters,
                                                              int32_t count, int32_t& pairs) {
  const bool withToken = token && token->count > 0;
  if (count < 0) count = 0;
  if (count > 0 && (!parameters || parameters->length < 2 * count)) return nullptr;
  // Counts pairs, not entries: the format pair, the token pair if there is one, and the caller's.
  // With a token and 3 parameters this is 5, so the list has 10 entries.
  const int32_t used = 1 + (withToken ? 1 : 0) + count;
  if (used > BUFFER_ENTRIES / 2) return nullptr;
  // A buffer for each request: nothing of an earlier request, its token included, lingers.
  ArrayRef<lang_String__ref> list = Array<lang_String__ref>::make(2 * used);
  int32_t at = 0;
  (*list)[at++] = FIXED_KEY;
  (*list)[at++] = FIXED_VALUE;
  // Without a token the request still goes out, just without the access token pair.
  if (withToken) {
    (*list)[at++] = kivo_fb_LoginHandlerExternal::ACCESS_TOKEN_KEY;
    (*list)[at++] = token;
  }
  for (int32_t i = 0; i < 2 * count; ++i) (*list)[at++] = (*parameters)[i];
  pairs = used;
  return list;
}

void kivo_fb_RequestHandler::request(lang_String* path, lang_String* method, const Array<lang_String__ref>* parameters,
                                     int32_t count) {
  if (!service) return;
  int32_t pairs = 0;
  ArrayRef<lang_String__ref> list = buildPairs(service->getAccessToken().get(), parameters, count, pairs);
  // This failure is reported before request() returns, so the caller's listeners run inside its
  // own call.
  if (!list) {
    service->requestFailed(nullptr);
    return;
  }
  kivo_TextBuffer__ref url = new kivo_TextBuffer(128);
  // The default address ends in a slash and path is joined as it is, so path should not begin with
  // one.
  url->appendString(GRAPH_URL.get())->appendString(path);
  // Any other method, null included, is sent as a GET.
  const bool post = method && POST_METHOD->equals(method);
  kivo_net_HTTPRequest__ref r = kivo_net_HTTPRequest::create(post, url->toString().get(), list.get(), pairs);
  kivo_HTTP__ref http = kivo_HTTP::create(r.get(), new kivo_net_HTTPResponse());
  http->addListener(this);
  http->start();
}

void kivo_fb_RequestHandler::handleEvent(int32_t type, lang_Object* source, lang_Object*) {
  auto* http = dynamic_cast<kivo_HTTP*>(source);
  if (!http) return;
  if (type == kivo_HTTP::EVENT_DONE) {
    // Detached only on a final event; other event types leave the listener in place.
    http->removeListener(this);
    onSuccess(http);
  } else if (type == kivo_HTTP::EVENT_FAILED || type == kivo_HTTP::EVENT_CANCELLED) {
    http->removeListener(this);
    onError(http);
  }
}

void kivo_fb_RequestHandler::onSuccess(kivo_HTTP* transfer) {
  if (service) service->requestSucceeded(transfer->getResponse()->getResponseText().get());
}

void kivo_fb_RequestHandler::onError(kivo_HTTP* transfer) {
  if (!service) return;
  // The raw body is the fallback text, used when the reply is not JSON, has no error object or
  // gives no type.
  lang_String__ref text = transfer->getResponse()->getResponseText();
  kivo_util_ObjectMap__ref reply = kivo_net_JSONUtils::parseMap(text.get());
  lang_Object__ref error = reply ? reply->get(ERROR_KEY.get()) : nullptr;
  // The cast also covers a missing error and one that is not an object, such as a plain string;
  // both give null.
  if (auto* details = dynamic_cast<kivo_util_ObjectMap*>(error.get())) {
    lang_Object__ref kind = details->get(ERROR_KIND_KEY.get());
    if (kind) {
      // The token is dropped before the failure is reported, so a listener that logs in again gets
      // the login page instead of an immediate success with the rejected token.
      if (TOKEN_REJECTED->equals(kind.get())) service->clearToken();
      // The listener receives the error's type, for example OAuthException, in place of the whole
      // body.
      text = lang_String::valueOf(kind.get());
    }
  }
  service->requestFailed(text.get());
}
