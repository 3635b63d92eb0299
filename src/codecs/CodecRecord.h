// The constant description of one coding method in the codec table, and the
// form of the functions that create its coder objects.
#pragma once
#include <cstdint>

#include "archive/ObjectModel.h"

namespace selvane {

// Returns a new coder object whose reference count is still 0; the registry
// takes the first reference. May raise std::bad_alloc.
using CreateCodecFunc = IUnknown *(*)();

struct CodecRecord {
  CreateCodecFunc createDecoder;  // null: no decoder for this method
  CreateCodecFunc createEncoder;  // null: no encoder
  uint64_t id;                    // big-endian value of the ID bytes in a folder
  const char *name;
  uint32_t numStreams;            // more than 1 for a multi-stream coder
  bool isFilter;                  // the object is an ICompressFilter, not a coder
};

// Create function for a coder class: `Face` is the interface whose IUnknown
// the registry receives (any interface the class answers will do).
template <class T, class Face>
IUnknown *CreateCodec() {
  return static_cast<Face *>(new T());
}

} // namespace selvane
