#pragma once
// The process-wide store of images by address. A request for an address already held is
// answered at once; a name without "://" is one of the application's pictures; an http or https
// URL is fetched once per request on the HTTP worker, decoded and kept. Listeners hear
// EVENT_AVAILABLE or EVENT_FAILED with the address as the event object. Main thread only.

#include "framework/gfx/Image.h"
#include "framework/net/HTTPListener.h"
#include "framework/util/ObjectMap.h"

KV_REF(kivo_net_ImageCache);

class kivo_net_ImageCache : public kivo_net_HTTPListener {
  KV_CLASS(kivo_net_ImageCache, kivo_net_HTTPListener)

 public:
  static constexpr int32_t EVENT_FAILED = 1;
  static constexpr int32_t EVENT_AVAILABLE = 2;
  // Downloaded image files longer than this fail; the decoder refuses sides beyond the texture
  // limit before it allocates.
  static constexpr int32_t MAX_IMAGE_BYTES = 4 << 20;

  static kivo_net_ImageCache__ref instance;
  // Made on the first call.
  static kivo_net_ImageCache__ref getInstance();
  // Drops the instance and its images (program exit, tests).
  static void releaseInstance();

  kivo_net_ImageCache();

  // The image held for the address, or null.
  kivo_Image__ref get(lang_String* url) const;
  // Makes the image for the address available; the answer is always one event to the listeners,
  // inside this call for held images, pictures and refused addresses, later for downloads. Two
  // requests for one URL before the first ends fetch it twice; the later image replaces the other.
  void request(lang_String* url);

  void onFailure(kivo_net_HTTPConnection* connection) override;
  void onSuccess(kivo_net_HTTPConnection* connection) override;

  kivo_util_ObjectMap__ref images;
};
