// The whole extraction of an archive held in memory: open through the 7z
// handler and extract every item into one bounded memory sink, decoding each
// folder with the fixed password.
#include "ArchiveCallbacks.h"
#include "MemoryInStream.h"
#include "archive/7z/Handler.h"

using namespace selvane;
using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto stream = MakeObject<test::MemoryInStream>(std::string(reinterpret_cast<const char *>(data), size));
  const auto handler = MakeObject<NArchive::N7z::CHandler>();
  const uint64_t noSearch = 0;
  if (handler->Open(0, stream.get(), &noSearch, MakeObject<OpenCallback>().get()) != kOk) return 0;
  handler->Extract(nullptr, 0xFFFFFFFF, 0, MakeObject<ExtractCallback>().get());
  return 0;
}
