// Typed reads of item and archive properties: the one place that checks a
// handler's value against the type its caller expects.
#pragma once
#include <cstdint>

#include "archive/ArchiveInterfaces.h"
#include "archive/PropVariant.h"

namespace selvane {

// The value types a caller accepts; kNumber takes either unsigned width.
enum class PropType { kText, kBool, kUInt32, kUInt64, kNumber, kFileTime };

// True when `prop` has no value or a value of `type`.
bool HasPropType(const PropVariant &prop, PropType type);

// Reads one property of item `index` (of the archive): `prop` is empty when
// the handler has no value; E_FAIL when it serves a value of another type.
HRESULT ReadItemProp(IInArchive *handler, uint32_t index, uint32_t propId, PropType type, PropVariant &prop);
HRESULT ReadArchiveProp(IInArchive *handler, uint32_t propId, PropType type, PropVariant &prop);

// A boolean property of item `index`; no value is false.
HRESULT ReadItemBool(IInArchive *handler, uint32_t index, uint32_t propId, bool &value);

} // namespace selvane
