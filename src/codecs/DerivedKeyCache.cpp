// Most-recently-used key lists and the process-wide cache.
#include "codecs/DerivedKeyCache.h"

#include <algorithm>

namespace selvane::NCrypto::N7z {

// Keeps derived keys in a vector, latest used first, and finds them by comparing inputs one by
// one. A miss comes back as an index equal to the record count, which callers test before touching
// a record.
size_t DerivedKeyCache::Find(const DerivedKey &key) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].SameInputs(key)) return i;
  return records_.size();
}

void DerivedKeyCache::MoveToFront(size_t index) {
  // Rotates only the records up to index, so the others keep their order: index 2 turns A B C D
  // into C A B D.
  std::rotate(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(index),
              records_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

bool DerivedKeyCache::FindAndUse(DerivedKey &key) {
  const size_t index = Find(key);
  if (index == records_.size()) return false;
  // Copied before the move, after which index may name another record.
  std::copy(std::begin(records_[index].key), std::end(records_[index].key), key.key);
  MoveToFront(index);
  return true;
}

void DerivedKeyCache::InsertFront(const DerivedKey &key) {
  // With limit 0 the list stays empty, and pop_back needs a record.
  if (limit_ == 0) return;
  if (records_.size() >= limit_) records_.pop_back();
  records_.insert(records_.begin(), key);
}

void DerivedKeyCache::Hold(const DerivedKey &key) {
  const size_t index = Find(key);
  if (index == records_.size()) {
    InsertFront(key);
  } else {
    MoveToFront(index);
  }
}

DerivedKeyCache &ProcessKeyCache() {
  static DerivedKeyCache cache(DerivedKeyCache::kProcessLimit);
  return cache;
}

platform::Mutex &ProcessKeyCacheLock() {
  static platform::Mutex lock;
  return lock;
}

} // namespace selvane::NCrypto::N7z
