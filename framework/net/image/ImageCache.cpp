/*
 * Answers image requests from a map keyed by address, filling it from the application's pictures
 * or from HTTP downloads. request sorts the address into held, picture, web or refused; for a
 * download the object listens to the transfer itself, and onSuccess or onFailure finishes the job.
 * Failures are not stored, so asking again tries again.
 */
#include "framework/net/image/ImageCache.h"

#include "framework/assets/Assets.h"
#include "framework/gfx/ImageNatives.h"
#include "framework/net/HTTP.h"
#include "runtime/RuntimeException.h"

kivo_net_ImageCache__ref kivo_net_ImageCache::instance;

namespace {

constexpr int32_t INITIAL_CAPACITY = 16;
const lang_String__ref REMOTE_MARKER = lang_String::literal(u"://");
const lang_String__ref PARENT_FOLDER = lang_String::literal(u"..");

// Folds A-Z in the text but not in the prefix, so the prefix must be given in lower case. A text
// shorter than the prefix does not match.
bool startsWithIgnoringCase(const lang_String* text, const char* prefix) {
  const uint16_t* u = text->units();
  int32_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text->count) return false;
    uint16_t c = u[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + ('a' - 'A'));
    if (c != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

bool contains(const lang_String* text, const lang_String* part) {
  return std::u16string_view(text->view()).find(part->view()) != std::u16string_view::npos;
}

// Picture names are looked up by key; nothing that could name another file gets that far.
bool plainName(const lang_String* name) {
  if (name->count == 0 || contains(name, PARENT_FOLDER.get())) return false;
  const std::u16string_view v = name->view();
  return v.find(u'/') == std::u16string_view::npos && v.find(u'\\') == std::u16string_view::npos;
}

kivo_Image__ref findPicture(lang_String* name) {
  try {
    return kivo_util_Assets::findPicture(name);
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);  // no picture list: no such picture
    return nullptr;
  }
}

}  // namespace

kivo_net_ImageCache::kivo_net_ImageCache() : images(new kivo_util_ObjectMap(INITIAL_CAPACITY)) {}

kivo_net_ImageCache__ref kivo_net_ImageCache::getInstance() {
  if (!instance) instance = new kivo_net_ImageCache();
  return instance;
}

// The next getInstance starts with an empty store; a caller still holding a reference keeps the
// old object alive.
void kivo_net_ImageCache::releaseInstance() { instance = nullptr; }

kivo_Image__ref kivo_net_ImageCache::get(lang_String* url) const {
  if (!url) return nullptr;
  return kv_cast<kivo_Image>(images->get(url));
}

void kivo_net_ImageCache::request(lang_String* url) {
  if (!url) {
    fireEvent(EVENT_FAILED, nullptr);
    return;
  }
  // Held images are answered before the address is examined, so a repeat request costs one lookup
  // and starts no download.
  if (images->containsKey(url)) {
    fireEvent(EVENT_AVAILABLE, url);
    return;
  }
  if (!contains(url, REMOTE_MARKER.get())) {
    kivo_Image__ref image = plainName(url) ? findPicture(url) : nullptr;
    // Stored before the event fires, so a listener can call get for the address from its handler.
    if (image) images->put(url, image.get());
    fireEvent(image ? EVENT_AVAILABLE : EVENT_FAILED, url);
    return;
  }
  // Addresses come from outside data: nothing but the web.
  if (!startsWithIgnoringCase(url, "http://") && !startsWithIgnoringCase(url, "https://")) {
    fireEvent(EVENT_FAILED, url);
    return;
  }
  kivo_net_HTTPRequest__ref get = kivo_net_HTTPRequest::createGet(url, nullptr, 0);
  get->setMaxResponseBytes(MAX_IMAGE_BYTES);
  kivo_HTTP__ref http = kivo_HTTP::create(get.get(), new kivo_net_HTTPResponse());
  // The listener is added before the start so that it is in place for the outcome.
  http->addListener(this);
  http->start();
}

void kivo_net_ImageCache::onSuccess(kivo_net_HTTPConnection* connection) {
  lang_String__ref url = connection->getRequest()->getUrl();
  ArrayRef<int8_t> data = connection->getResponse()->getData();
  // An empty or absent body skips the decoder and ends as EVENT_FAILED, like data it cannot
  // decode.
  kivo_Image__ref image = data && data->length > 0 ? native_image_decode_memory(data.get(), 0, data->length) : nullptr;
  // The key is the request's own URL, which ties the finished download back to the address asked
  // for.
  if (image) images->put(url.get(), image.get());
  fireEvent(image ? EVENT_AVAILABLE : EVENT_FAILED, url.get());
}

void kivo_net_ImageCache::onFailure(kivo_net_HTTPConnection* connection) {
  lang_String__ref url = connection->getRequest()->getUrl();
  fireEvent(EVENT_FAILED, url.get());
}
