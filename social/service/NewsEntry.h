#pragma once
// An item of the news feed. link and picture are http or https addresses, or null.

#include "runtime/Runtime.h"

KV_REF(social_NewsEntry);

class social_NewsEntry : public lang_Object {
  KV_CLASS(social_NewsEntry, lang_Object)

 public:
  bool seen = false;
  int64_t time = 0;  // ms since the epoch
  lang_String__ref link;
  lang_String__ref title;
  lang_String__ref message;  // '|' is a line break on screen
  lang_String__ref picture;
  // The picture once loaded (a kivo_Image); the news screen sets it.
  lang_Object__ref image;
};
