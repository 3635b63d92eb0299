// Keys already derived, most recently used first, so that folders and coders
// sharing a password and salt derive the key once. Each 7zAES decoder keeps
// one; one process-wide cache, guarded by one process-wide lock, serves them all.
#pragma once
#include <cstddef>
#include <vector>

#include "codecs/DerivedKey.h"
#include "platform/Threads.h"

namespace selvane::NCrypto::N7z {

class DerivedKeyCache {
public:
  static constexpr size_t kDecoderLimit = 16;
  static constexpr size_t kProcessLimit = 32;

  explicit DerivedKeyCache(size_t limit) : limit_(limit) {}

  // Copies the key of a record with the same inputs into `key` and moves
  // that record to the front; false if there is none.
  bool FindAndUse(DerivedKey &key);
  // Puts `key` at the front, dropping the oldest record when full.
  void InsertFront(const DerivedKey &key);
  // As InsertFront, unless a record with the same inputs is there: that one
  // moves to the front instead.
  void Hold(const DerivedKey &key);

  size_t Size() const { return records_.size(); }

private:
  // Index of the record with the same inputs, or Size().
  size_t Find(const DerivedKey &key) const;
  void MoveToFront(size_t index);

  size_t limit_;
  std::vector<DerivedKey> records_;
};

// The process-wide cache; use it only while holding ProcessKeyCacheLock().
DerivedKeyCache &ProcessKeyCache();
// Guards the process-wide cache and every key derivation, so that coders
// preparing the same key at once derive it only once.
platform::Mutex &ProcessKeyCacheLock();

} // namespace selvane::NCrypto::N7z
