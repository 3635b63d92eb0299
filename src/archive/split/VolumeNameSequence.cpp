// Volume name numbering.
#include "archive/split/VolumeNameSequence.h"

namespace selvane::NArchive::NSplit {

// Splits the first volume's name into a fixed part and a counter, then steps the counter like an
// odometer. Init must succeed before Next is called, and each Next continues from the name before
// it.
static char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool VolumeNameSequence::Init(const UString &name) {
  const size_t dot = name.rfind(u'.');
  const UString prefix = dot == UString::npos ? UString() : name.substr(0, dot + 1);
  const UString ext = dot == UString::npos ? name : name.substr(dot + 1);
  UString lower = ext;
  for (char16_t &c : lower) c = AsciiLower(c);
  const size_t len = lower.size();
  size_t n = 2;
  if (len >= 2 && lower.compare(len - 2, 2, u"aa") == 0) {
    letters_ = true;
    while (n < len && lower[len - n - 1] == u'a') ++n;
  } else if (len >= 2 && lower.compare(len - 2, 2, u"01") == 0) {
    letters_ = false;
    while (n < len && lower[len - n - 1] == u'0') ++n;
    // A numeric extension must be zeros and a final 1 throughout, so "001" passes and "x01" does
    // not.
    if (n != len) return false;
  } else {
    return false;
  }
  // Taken from `ext`, not `lower`, so the case is kept and "AA" leads to "AB".
  unchanged_ = prefix + ext.substr(0, len - n);
  changed_ = ext.substr(len - n);
  itemName_ = prefix.empty() ? UString(u"file") : prefix.substr(0, prefix.size() - 1);
  return true;
}

bool VolumeNameSequence::Next(UString &name) {
  for (size_t i = changed_.size(); i > 0; --i) {
    char16_t &c = changed_[i - 1];
    if (letters_ && (c == u'z' || c == u'Z')) {
      c = c == u'z' ? u'a' : u'A';
      // The leftmost letter has wrapped: "zz" has no successor.
      if (i == 1) return false;
    } else if (!letters_ && c == u'9') {
      c = u'0';
      if (i == 1) {
        // Numbers grow a digit instead: "999" becomes "000", then "1000".
        changed_.insert(changed_.begin(), u'1');
        break;
      }
    } else {
      ++c;
      break;
    }
  }
  name = unchanged_ + changed_;
  return true;
}

} // namespace selvane::NArchive::NSplit
