// The configuration reader: an installer reads whatever document its
// resources hold, and TinyXML parses and frees its tree recursively, so no
// document may crash it, exhaust the stack or read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/config/ConfigurationListing.h"

using namespace selvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  TextMap store;
  ShortcutEntries shortcuts;
  const bool read = ReadConfigurationDocument(bytes, store, shortcuts);
  // What the builder checks and shows uses the same parse.
  if (read && !IsWellFormedConfiguration(bytes)) __builtin_trap();
  ListConfiguration(store, shortcuts);
  return 0;
}
