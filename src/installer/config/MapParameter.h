// The keyed store of the installer code: an ordered map with exact,
// case-sensitive keys (UTF-16 code units compared as numbers). It holds the
// configuration values, each shortcut entry, each service command's
// parameters, and (with command pointers it does not own) the command registry.
#pragma once
#include <map>

namespace selvane {

template <typename K, typename V>
class MapParameter {
public:
  MapParameter() = default;
  virtual ~MapParameter() = default;
  MapParameter(const MapParameter &) = default;
  MapParameter &operator=(const MapParameter &) = default;

  // Adds the pair when the key is absent; an existing value stays.
  virtual bool Insert(const K &key, const V &value) { return entries_.emplace(key, value).second; }
  // Replaces the value of a present key; adds nothing.
  virtual bool Update(const K &key, const V &value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second = value;
    return true;
  }
  virtual void Set(const K &key, const V &value) { entries_[key] = value; }
  virtual void Remove(const K &key) { entries_.erase(key); }
  virtual bool Contains(const K &key) const { return entries_.count(key) != 0; }
  virtual bool Clear() {
    entries_.clear();
    return true;
  }
  // A copy of the value; a value-initialised V (empty text, null pointer) when absent.
  virtual V Get(const K &key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? V() : it->second;
  }
  virtual const V *Find(const K &key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  virtual const V *FindValue(const K &key) const { return Find(key); }
  virtual size_t Count() const { return entries_.size(); }

  // Entries in key order.
  typename std::map<K, V>::const_iterator begin() const { return entries_.begin(); }
  typename std::map<K, V>::const_iterator end() const { return entries_.end(); }

private:
  std::map<K, V> entries_;
};

} // namespace selvane
