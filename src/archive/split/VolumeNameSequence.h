// The names of a volume set after its first volume: name.7z.001 is followed
// by name.7z.002 ... name.7z.999, name.7z.1000; name.aa by name.ab ... name.az, name.ba.
#pragma once
#include "base/Text.h"

namespace selvane::NArchive::NSplit {

class VolumeNameSequence {
public:
  // False when the name is not the first volume of a set.
  bool Init(const UString &name);
  // The next volume's name; false after the last possible one.
  bool Next(UString &name);
  bool IsLetterStyle() const { return letters_; }
  // The set's item name: the name without its volume extension.
  const UString &ItemName() const { return itemName_; }

private:
  UString unchanged_;
  UString changed_;
  UString itemName_;
  bool letters_ = false;
};

} // namespace selvane::NArchive::NSplit
