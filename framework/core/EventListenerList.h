#pragma once
// The listeners of one event source: an array in the order of adding, with holes left by removals
// that are compacted later. Lists are pooled so that adding and removing listeners does not
// allocate. Main thread only.

#include <vector>

#include "framework/core/EventListener.h"

KV_REF(kivo_EventListenerList);

class kivo_EventListenerList : public lang_Object {
  KV_CLASS(kivo_EventListenerList, lang_Object)

 public:
  static constexpr int32_t INITIAL_LENGTH = 8;

  kivo_EventListenerList();
  ~kivo_EventListenerList() override;

  // Each takes the source's current list (possibly null) and returns the one it must keep.
  static kivo_EventListenerList__ref addTo(kivo_EventListenerList__ref list, kivo_EventListener* listener);
  // Null when the list is left empty and no fire is running (the list goes back to the pool).
  static kivo_EventListenerList__ref removeFrom(kivo_EventListenerList__ref list, kivo_EventListener* listener);
  // Clears the list; null unless a fire is running (the list goes back to the pool).
  static kivo_EventListenerList__ref release(kivo_EventListenerList__ref list);
  using lang_Object::release;  // the reference count's release stays visible beside it
  static kivo_EventListenerList__ref obtain();
  static void recycle(kivo_EventListenerList* list);

  void init();
  // No check for duplicates or null: a listener added twice is called twice.
  void add(kivo_EventListener* listener);
  // Nulls the first entry that is this same object.
  void remove(kivo_EventListener* listener);
  void clear();
  // Calls the listeners present when the fire starts; one removed before its turn is skipped,
  // one added during the fire is first called by the next fire. A listener's exception passes
  // through, and the list is left consistent.
  void fire(int32_t type, lang_Object* source, lang_Object* event);
  void compact();
  void grow();

  bool isFiring() const noexcept { return firing > 0; }

  int32_t count = 0;  // non-null entries
  int32_t size = 0;   // entries in use at the front, holes included
  ArrayRef<kivo_EventListener__ref> entries;
  // Number of fires of this list running (they nest when a listener fires the same source).
  // Compaction and recycling wait until it is back to 0.
  int32_t firing = 0;
  kivo_EventListenerList__ref next;  // free-pool link

  static kivo_EventListenerList__ref pool;

 private:
  class FireScope;
  // Arrays replaced by a grow while a fire walks them; removals null their entries too, so a
  // running fire never calls a listener removed before its turn.
  std::vector<ArrayRef<kivo_EventListener__ref>> walked_;
};
