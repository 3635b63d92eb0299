// Type checks of property values read from a handler.
#include "archive/PropertyRead.h"

namespace selvane {

// Reads a property through the handler and then compares its variant type with the one the caller
// expects. An empty value passes for every type, so callers must test IsEmpty before using the
// value.
bool HasPropType(const PropVariant &prop, PropType type) {
  if (prop.IsEmpty()) return true;
  switch (type) {
    case PropType::kText: return prop.Type() == kVtBstr;
    case PropType::kBool: return prop.Type() == kVtBool;
    case PropType::kUInt32: return prop.Type() == kVtUi4;
    case PropType::kUInt64: return prop.Type() == kVtUi8;
    case PropType::kNumber: return prop.Type() == kVtUi4 || prop.Type() == kVtUi8;
    case PropType::kFileTime: return prop.Type() == kVtFileTime;
  }
  return false;
}

HRESULT ReadItemProp(IInArchive *handler, uint32_t index, uint32_t propId, PropType type, PropVariant &prop) {
  RINOK(handler->GetItemProp(index, propId, &prop));
  // On a type mismatch `prop` still holds the handler's value, so use it only after kOk.
  return HasPropType(prop, type) ? kOk : kFail;
}

HRESULT ReadArchiveProp(IInArchive *handler, uint32_t propId, PropType type, PropVariant &prop) {
  RINOK(handler->GetArchiveProp(propId, &prop));
  return HasPropType(prop, type) ? kOk : kFail;
}

HRESULT ReadItemBool(IInArchive *handler, uint32_t index, uint32_t propId, bool &value) {
  PropVariant prop;
  RINOK(ReadItemProp(handler, index, propId, PropType::kBool, prop));
  // `value` is written only when the read succeeds; on failure the caller's variable stays as it
  // was.
  value = !prop.IsEmpty() && prop.AsBool();
  return kOk;
}

} // namespace selvane
