// The value of one item or archive property: a tagged union of the variant
// types that handlers serve (no value, wide text, boolean, u32, u64, file time).
#pragma once
#include <cstdint>

#include "base/Text.h"

namespace selvane {

enum VarType : uint16_t {
  kVtEmpty = 0,
  kVtBstr = 8,
  kVtBool = 11,
  kVtUi4 = 19,
  kVtUi8 = 21,
  kVtFileTime = 64,
};

class PropVariant {
public:
  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == kVtEmpty; }

  void Clear() {
    type_ = kVtEmpty;
    number_ = 0;
    text_.clear();
  }
  void SetText(UString text) {
    Clear();
    type_ = kVtBstr;
    text_ = std::move(text);
  }
  void SetBool(bool value) { SetNumber(kVtBool, value ? 1 : 0); }
  void SetUInt32(uint32_t value) { SetNumber(kVtUi4, value); }
  void SetUInt64(uint64_t value) { SetNumber(kVtUi8, value); }
  // A Windows file time: 100-nanosecond intervals since 1601-01-01 UTC.
  void SetFileTime(uint64_t value) { SetNumber(kVtFileTime, value); }

  const UString &Text() const { return text_; }
  // A variant boolean is all bits set for true.
  int16_t BoolValue() const { return number_ != 0 ? int16_t(-1) : int16_t(0); }
  bool AsBool() const { return number_ != 0; }
  uint32_t UInt32() const { return static_cast<uint32_t>(number_); }
  uint64_t UInt64() const { return number_; }
  uint64_t FileTime() const { return number_; }

private:
  void SetNumber(VarType type, uint64_t value) {
    Clear();
    type_ = type;
    number_ = value;
  }

  VarType type_ = kVtEmpty;
  uint64_t number_ = 0;
  UString text_;
};

} // namespace selvane
