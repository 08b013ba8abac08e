#pragma once
// One Graph request: the fixed pair, the access token and the caller's pairs, sent as a GET
// query or a POST form to GRAPH_URL + path; the reply becomes the service's request events.
// Every request has its own response record.

#include "framework/core/EventSource.h"
#include "framework/net/HTTP.h"

KV_REF(kivo_fb_RequestHandler);
class kivo_fb_GenericService;

class kivo_fb_RequestHandler : public kivo_EventSource {
  KV_CLASS(kivo_fb_RequestHandler, kivo_EventSource)

 public:
  // Entries of the key/value buffer: 32 pairs.
  static constexpr int32_t BUFFER_ENTRIES = 64;

  static lang_String__ref GRAPH_URL;
  static const lang_String__ref GRAPH_URL_DEFAULT;
  // The method text that selects a POST; any other sends a GET.
  static const lang_String__ref POST_METHOD;
  static const lang_String__ref READ_METHOD;
  static const lang_String__ref ERROR_KEY;
  static const lang_String__ref ERROR_KIND_KEY;
  static const lang_String__ref ERROR_MESSAGE_KEY;
  static const lang_String__ref TOKEN_REJECTED;
  static const lang_String__ref FIXED_KEY;
  static const lang_String__ref FIXED_VALUE;

  explicit kivo_fb_RequestHandler(kivo_fb_GenericService* owner) : service(owner) {}

  // More pairs than fit beside the fixed pair and the token fail the request at once.
  void request(lang_String* path, lang_String* method, const Array<lang_String__ref>* parameters, int32_t count);
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override;
  virtual void onError(kivo_HTTP* transfer);
  virtual void onSuccess(kivo_HTTP* transfer);

  // The pair list of a request: the fixed pair, the token when there is one, the caller's pairs.
  // Null when they do not fit in BUFFER_ENTRIES.
  static ArrayRef<lang_String__ref> buildPairs(lang_String* token, const Array<lang_String__ref>* parameters,
                                               int32_t count, int32_t& pairs);

  kivo_fb_GenericService* service = nullptr;
};
