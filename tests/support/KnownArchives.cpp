// Test archives with their contents.
#include "KnownArchives.h"

#include "LzmaStreams.h"
#include "MemoryInStream.h"
#include "RecordingExtractCallback.h"
#include "TestPaths.h"
#include "archive/PropertyIds.h"
#include "codecs/FormatTable.h"

#include <algorithm>
#include <stdexcept>

namespace selvane::test {

// The items come back unchanged beside the archive's bytes, so a test compares the extracted files
// with the same data that was packed. Solid mode collects all files first because AddSolid takes
// them in one call.
KnownArchive FilesArchive(const std::vector<KnownItem> &items, Method method, bool solid) {
  SevenZipWriter w;
  if (solid) {
    std::vector<std::pair<UString, std::string>> files;
    for (const KnownItem &item : items) files.push_back({U(item.name.c_str()), item.data});
    w.AddSolid(files, method);
  } else {
    for (const KnownItem &item : items) w.AddFile(U(item.name.c_str()), item.data, method);
  }
  return {w.Build(), items};
}

KnownArchive MultiBlockLzma2Archive() {
  std::string plain;
  std::vector<std::string> blocks;
  // The part sizes grow by 1001 bytes, from 150000 to 154004, 760010 in all, so the blocks end at
  // 150000, 301001, 453003, 606006 and 760010. The item cuts at 200000 and 600000 therefore fall
  // inside the second and fourth blocks, not on a border.
  for (uint32_t i = 0; i < 5; ++i) {
    const std::string part = MixedData(150000 + i * 1001, 40 + i);
    plain += part;
    blocks.push_back(EncodeLzma2(part, 1u << 16));
  }
  KnownArchive a;
  a.items = {{"one.bin", plain.substr(0, 200000)},
             {"two.bin", plain.substr(200000, 400000)},
             {"three.bin", plain.substr(600000)}};
  std::vector<std::string> contents;
  for (const KnownItem &item : a.items) contents.push_back(item.data);
  SevenZipWriter w;
  constexpr uint8_t kDictionary64K = 10;
  w.AddFolder(MakeCoderFolder(method::kLzma2, {kDictionary64K}, JoinLzma2Blocks(blocks), contents));
  for (const KnownItem &item : a.items) w.AddStreamItem(U(item.name.c_str()));
  a.bytes = w.Build();
  return a;
}

KnownArchive KnownFixture(const std::string &relative) {
  KnownArchive a;
  a.bytes = ReadFileBytes(FixturesDir() / relative);
  CMyComPtr<IInArchive> handler(GlobalFormatTable().At(0).createHandler());
  CMyComPtr<MemoryInStream> stream = MakeObject<MemoryInStream>(a.bytes);
  CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
  // A null index list with the count 0xFFFFFFFF asks for every item, and the 0 after it selects
  // real extraction instead of a test run.
  if (handler->Open(0, stream.get(), nullptr, nullptr) != kOk ||
      handler->Extract(nullptr, 0xFFFFFFFF, 0, callback.get()) != kOk)
    throw std::runtime_error("cannot extract " + relative);
  // The callback knows items by archive index only, so each name is asked from the handler. An
  // item the callback recorded nothing for does not appear in the result.
  for (const auto &[index, data] : callback->Data()) {
    PropVariant path;
    if (handler->GetItemProp(index, kpidPath, &path) != kOk) throw std::runtime_error("no path in " + relative);
    std::string name = Utf16ToUtf8(path.Text());
    std::replace(name.begin(), name.end(), '\\', '/');
    a.items.push_back({name, data});
  }
  return a;
}

} // namespace selvane::test
