/*
 * Keeps free entities as a stack linked through their own `next`: the last one freed is obtained
 * first.
 */
#include "game/play/EntityPool.h"

velmarch_Entity__ref velmarch_EntityPool::obtain() {
  velmarch_Entity__ref entity = head;
  if (entity) head = entity->next;
  return entity;
}

void velmarch_EntityPool::free(velmarch_Entity* entity) {
  if (!entity) return;
  entity->removeAllListeners();
  entity->next = head;
  head = entity;
}

void velmarch_EntityPool::clear() {
  velmarch_Entity__ref entity = head;
  head = nullptr;
  while (entity) {
    // Taken before the link is cut, or the rest would be lost.
    velmarch_Entity__ref following = entity->next;
    entity->next = nullptr;
    entity = following;
  }
}
