#pragma once
// Something the play screen updates and draws once a frame, and keeps in a free list while it
// is not in use.

#include "framework/core/Datum.h"

KV_REF(velmarch_Entity);

class velmarch_Entity : public kivo_Datum {
  KV_CLASS(velmarch_Entity, kivo_Datum)

 public:
  virtual void update();
  virtual void draw();

  // The following free entity while this one rests in a pool; obtaining does not clear it.
  velmarch_Entity__ref next;
};
