#include "framework/core/EventListenerList.h"

kivo_EventListenerList__ref kivo_EventListenerList::pool;

kivo_EventListenerList::kivo_EventListenerList() { init(); }

kivo_EventListenerList::~kivo_EventListenerList() {
  // Unlink a pool chain iteratively instead of by nested destructors.
  kivo_EventListenerList__ref n = std::move(next);
  while (n && n->referenceCount() == 1) {
    kivo_EventListenerList__ref after = std::move(n->next);
    n = std::move(after);
  }
}

void kivo_EventListenerList::init() {
  count = 0;
  size = 0;
  entries = Array<kivo_EventListener__ref>::make(INITIAL_LENGTH);
  firing = 0;
  walked_.clear();
}

kivo_EventListenerList__ref kivo_EventListenerList::addTo(kivo_EventListenerList__ref list,
                                                          kivo_EventListener* listener) {
  if (!list) list = obtain();
  list->add(listener);
  return list;
}

kivo_EventListenerList__ref kivo_EventListenerList::removeFrom(kivo_EventListenerList__ref list,
                                                               kivo_EventListener* listener) {
  if (!list) return nullptr;
  list->remove(listener);
  if (list->count < 1 && !list->isFiring()) {
    recycle(list.get());
    return nullptr;
  }
  return list;
}

kivo_EventListenerList__ref kivo_EventListenerList::release(kivo_EventListenerList__ref list) {
  if (!list) return nullptr;
  list->clear();
  if (list->isFiring()) return list;
  recycle(list.get());
  return nullptr;
}

kivo_EventListenerList__ref kivo_EventListenerList::obtain() {
  if (!pool) return kivo_EventListenerList__ref(new kivo_EventListenerList());
  kivo_EventListenerList__ref list = std::move(pool);
  pool = std::move(list->next);
  return list;
}

void kivo_EventListenerList::recycle(kivo_EventListenerList* list) {
  list->clear();  // a pooled list holds no entries and no holes
  list->next = std::move(pool);
  pool = list;
}

void kivo_EventListenerList::add(kivo_EventListener* listener) {
  if (size == entries->length) {
    if (isFiring() || count == size) {
      grow();
    } else {
      compact();
    }
  }
  (*entries)[size] = listener;
  ++size;
  ++count;
}

void kivo_EventListenerList::remove(kivo_EventListener* listener) {
  for (int32_t i = 0; i < size; ++i) {
    if ((*entries)[i].get() == listener) {
      (*entries)[i] = nullptr;
      // While fires run, indices are stable (no compaction), so the same index is the same
      // registration in every array a fire is walking.
      for (auto& a : walked_) {
        if (i < a->length) (*a)[i] = nullptr;
      }
      --count;
      return;
    }
  }
}

void kivo_EventListenerList::clear() {
  for (int32_t i = 0; i < size; ++i) (*entries)[i] = nullptr;
  for (auto& a : walked_) {
    for (int32_t i = 0; i < size && i < a->length; ++i) (*a)[i] = nullptr;
  }
  count = 0;
  // During a fire the used size stays, so listeners added now land beyond what the running fire
  // walks; the compaction at the end of the fire gives the room back.
  if (!isFiring()) size = 0;
}

// Counts a fire in and out; the outermost one compacts, also when a listener throws.
class kivo_EventListenerList::FireScope {
 public:
  explicit FireScope(kivo_EventListenerList* list) noexcept : list_(list) { ++list_->firing; }
  ~FireScope() {
    if (--list_->firing == 0) {
      list_->walked_.clear();
      if (list_->count != list_->size) list_->compact();
    }
  }
  FireScope(const FireScope&) = delete;
  FireScope& operator=(const FireScope&) = delete;

 private:
  kivo_EventListenerList__ref list_;
};

void kivo_EventListenerList::fire(int32_t type, lang_Object* source, lang_Object* event) {
  FireScope scope(this);
  const ArrayRef<kivo_EventListener__ref> array = entries;
  const int32_t n = size;
  lang_Object__ref sourceHold(source);
  lang_Object__ref eventHold(event);
  for (int32_t i = 0; i < n; ++i) {
    kivo_EventListener__ref listener = (*array)[i];
    if (listener) listener->handleEvent(type, source, event);
  }
}

void kivo_EventListenerList::compact() {
  int32_t j = 0;
  for (int32_t i = 0; i < size; ++i) {
    if ((*entries)[i]) {
      if (i != j) (*entries)[j] = std::move((*entries)[i]);
      ++j;
    }
  }
  for (int32_t i = j; i < size; ++i) (*entries)[i] = nullptr;
  size = j;
  count = j;
}

void kivo_EventListenerList::grow() {
  ArrayRef<kivo_EventListener__ref> bigger = Array<kivo_EventListener__ref>::make(entries->length * 2);
  for (int32_t i = 0; i < entries->length; ++i) (*bigger)[i] = (*entries)[i];
  if (isFiring()) walked_.push_back(entries);
  entries = std::move(bigger);
}
