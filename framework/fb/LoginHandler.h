#pragma once
// How the Facebook service gets an access token. The owner holds its handler; the handler's
// link back is cleared when the owner goes.

#include "framework/core/Base.h"
#include "runtime/Runtime.h"

KV_REF(kivo_fb_LoginHandler);
class kivo_fb_GenericService;

class kivo_fb_LoginHandler : public kivo_Base {
  KV_CLASS(kivo_fb_LoginHandler, kivo_Base)

 public:
  virtual void login(lang_String* permissions);
  void setService(kivo_fb_GenericService* owner) noexcept { service = owner; }
  void logout() {}

  kivo_fb_GenericService* service = nullptr;
};
