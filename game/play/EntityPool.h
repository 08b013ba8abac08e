#pragma once
// A free list of entities, handed out again last in, first out, so that effects are reused
// instead of made anew every time.

#include "game/play/Entity.h"

KV_REF(velmarch_EntityPool);

class velmarch_EntityPool : public lang_Object {
  KV_CLASS(velmarch_EntityPool, lang_Object)

 public:
  // The entity freed last, or null when the pool is empty.
  velmarch_Entity__ref obtain();
  // Removes the entity's listeners, then puts it first in the list.
  void free(velmarch_Entity* entity);
  // Drops every free entity. Effects keep their pool as long as they live, so a pool holding
  // effects is cleared by its owner when it is done with it.
  void clear();

  velmarch_Entity__ref head;
};
