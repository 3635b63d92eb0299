// What the registry hands back for one method: a simple or a multi-stream
// coder (or nothing when the method has no decoder here).
#pragma once
#include <cstdint>

#include "codecs/CodecInterfaces.h"

namespace selvane {

struct MethodCoder {
  CMyComPtr<ICompressCoder> coder;    // set for single-stream methods and wrapped filters
  CMyComPtr<ICompressCoder2> coder2;  // set for multi-stream methods
  bool isExternal = false;            // always false: every coder is built in
  bool isFilter = false;              // `coder` is a CFilterCoder around a filter
  uint32_t numStreams = 1;

  bool IsEmpty() const { return !coder && !coder2; }
};

} // namespace selvane
