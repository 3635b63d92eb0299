// The signature search and the database reader: the 7z signature header is
// looked for anywhere in the input (as behind a self-extractor's program),
// and the header it points to is read, decoded and parsed.
#include "ArchiveCallbacks.h"
#include "MemoryInStream.h"
#include "archive/7z/DatabaseReader.h"

using namespace selvane;
using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto stream = MakeObject<test::MemoryInStream>(std::string(reinterpret_cast<const char *>(data), size));
  NArchive::N7z::DatabaseReader reader;
  if (reader.Open(stream.get(), nullptr) != kOk) return 0;
  NArchive::N7z::ArchiveDatabase db;
  const auto password = MakeObject<OpenCallback>();
  NArchive::N7z::PasswordState passwordState;
  reader.LoadDatabase(0, db, password.get(), passwordState);
  return 0;
}
