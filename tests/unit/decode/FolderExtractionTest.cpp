// Extraction through the 7z handler: items reported in index order with the
// exact callback sequence, solid folders with unrequested items, test mode,
// damaged folders and their results, password retries, callback failures.
#include <gtest/gtest.h>

#include "LzmaStreams.h"
#include "MemoryInStream.h"
#include "RecordingExtractCallback.h"
#include "TestArchive.h"
#include "TestCoders.h"
#include "archive/7z/Handler.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

using Calls = std::vector<std::string>;

// The three item calls of item `index`.
Calls Item(uint32_t index, int askMode, uint64_t size, int result) {
  // The strings must match the callback's log exactly: Item(2, 0, 5, 0) gives "open 2 0", "begin 0
  // 5" and "end 0". Ask mode 0 extracts, 1 tests and 2 skips. In the cases below, result 1 stands
  // for an unsupported method, 2 for a data error and 3 for a CRC mismatch.
  return {"open " + std::to_string(index) + " " + std::to_string(askMode),
          "begin " + std::to_string(askMode) + " " + std::to_string(size), "end " + std::to_string(result)};
}

Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Each Extraction brings its own callback, so its logs and totals start empty.
struct Extraction {
  HRESULT result = kOk;
  CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
};

// Extracts `indices` (all items when null) of the archive.
HRESULT Extract(const std::string &archive, const std::vector<uint32_t> *indices, bool testMode,
                RecordingExtractCallback &callback) {
  // The test coders have to be registered before the extraction looks up their methods.
  RegisterTestCoders();
  CMyComPtr<CHandler> handler = MakeObject<CHandler>();
  CMyComPtr<MemoryInStream> stream = MakeObject<MemoryInStream>(archive);
  EXPECT_EQ(handler->Open(0, stream.get(), nullptr, nullptr), kOk);
  // A null list with the count 0xFFFFFFFF asks for all items. An empty vector goes the other way,
  // with count 0, and has to stay a request for nothing.
  return indices ? handler->Extract(indices->data(), static_cast<uint32_t>(indices->size()), testMode, &callback)
                 : handler->Extract(nullptr, 0xFFFFFFFF, testMode, &callback);
}

// Folder contents and stream items are added in the same order, so item n is the nth content
// string over all folders.
std::string Archive(const std::vector<SzFolder> &folders) {
  SevenZipWriter w;
  for (const SzFolder &f : folders) {
    w.AddFolder(f);
    for (size_t i = 0; i < f.contents.size(); ++i) w.AddStreamItem(U("item"));
  }
  return w.Build();
}

TEST(FolderExtraction, EveryItemInIndexOrderWithItsBytes) {
  SevenZipWriter w;
  w.AddSolid({{U("a"), "alpha"}, {U("b"), "beta"}}, Method::kCopy);
  w.AddEmptyFile(U("e"));
  w.AddDirectory(U("d"));
  w.AddFile(U("f"), "file", Method::kLzma);
  Extraction x;
  ASSERT_EQ(Extract(w.Build(), nullptr, false, *x.callback), kOk);
  // The empty file and the directory belong to no folder, but they are still reported at their own
  // index between the solid folder and the last file.
  EXPECT_EQ(x.callback->ItemCalls(),
            Join({Item(0, 0, 5, 0), Item(1, 0, 4, 0), Item(2, 0, 0, 0), Item(3, 0, 0, 0), Item(4, 0, 4, 0)}));
  const std::map<uint32_t, std::string> data = x.callback->Data();
  EXPECT_EQ(data.at(0), "alpha");
  EXPECT_EQ(data.at(1), "beta");
  EXPECT_EQ(data.at(4), "file");
  // 5 + 4 + 4 = 13: the items without data add nothing, and the total is announced once.
  EXPECT_EQ(x.callback->totals, std::vector<uint64_t>{13});
  ASSERT_FALSE(x.callback->progress.empty());
  EXPECT_EQ(x.callback->progress.back(), 13u);
}

TEST(FolderExtraction, RequestedItemsOfASolidFolder) {
  SevenZipWriter w;
  w.AddSolid({{U("0"), "one"}, {U("1"), "two"}, {U("2"), "three"}, {U("3"), "four"}, {U("4"), "five"}},
             Method::kCopy);
  const std::string archive = w.Build();
  struct Case {
    const char *what;
    std::vector<uint32_t> indices;
    bool testMode;
    Calls calls;
    // Skipped items count as well, since their bytes have to be decoded: item 2 alone costs 3 + 3
    // + 5 = 11. For {3, 1} the two runs add up, 15 + 6 = 21.
    uint64_t total;
  };
  const Case cases[] = {
      // Items before the requested one are decoded and reported in skip
      // mode; decoding stops after the last requested one.
      {"third of five", {2}, false, Join({Item(0, 2, 3, 0), Item(1, 2, 3, 0), Item(2, 0, 5, 0)}), 11},
      {"second and fourth", {1, 3}, false,
       Join({Item(0, 2, 3, 0), Item(1, 0, 3, 0), Item(2, 2, 5, 0), Item(3, 0, 4, 0)}), 15},
      {"test mode", {0, 4}, true,
       Join({Item(0, 1, 3, 0), Item(1, 2, 3, 0), Item(2, 2, 5, 0), Item(3, 2, 4, 0), Item(4, 1, 4, 0)}), 19},
      // Not ascending: two runs, the folder is decoded again for the second.
      {"descending", {3, 1}, false,
       Join({Item(0, 2, 3, 0), Item(1, 2, 3, 0), Item(2, 2, 5, 0), Item(3, 0, 4, 0), Item(0, 2, 3, 0),
             Item(1, 0, 3, 0)}),
       21},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Extraction x;
    ASSERT_EQ(Extract(archive, &c.indices, c.testMode, *x.callback), kOk);
    EXPECT_EQ(x.callback->ItemCalls(), c.calls);
    EXPECT_EQ(x.callback->totals, std::vector<uint64_t>{c.total});
    // Data is looked up for the first requested index only; the call list covers the others. Test
    // mode decodes the same bytes but hands none of them to an output stream.
    if (!c.testMode) EXPECT_EQ(x.callback->Data().at(c.indices[0]), (c.indices[0] == 3 ? "four" : c.indices[0] == 2 ? "three" : "two"));
    else EXPECT_TRUE(x.callback->Data().empty());
  }

  Extraction none;
  const std::vector<uint32_t> empty;
  // Nothing requested is a success without a single callback, not even a total.
  EXPECT_EQ(Extract(archive, &empty, false, *none.callback), kOk);
  EXPECT_TRUE(none.callback->Calls().empty());
  EXPECT_TRUE(none.callback->totals.empty());

  Extraction beyond;
  // The items are 0 to 4. Index 5 must be refused before anything is reported, even though the
  // valid index 1 stands in front of it.
  const std::vector<uint32_t> outside = {1, 5};
  EXPECT_EQ(Extract(archive, &outside, false, *beyond.callback), kInvalidArg);
  EXPECT_TRUE(beyond.callback->Calls().empty());
}

TEST(FolderExtraction, DamagedFoldersGiveItemResults) {
  const std::string abc = "abc", def = "def", ghi = "ghi";
  const EncodedStream lzma = EncodeRawLzma(MixedData(50000, 9) + abc + def);
  struct Case {
    const char *what;
    SzFolder folder;
    bool testMode;
    Calls calls;
  };
  // A CRC mismatch concerns one item, so the one after it still gets its own result. A coder
  // failure ends the folder: with "abcd" as packed data, item 0 is complete, item 1 has 1 of its 3
  // bytes and ends with 2. Items not reached by then are still reported with the failure, so none
  // is left without a result.
  const Case cases[] = {
      {"crc mismatch", MakeCoderFolder(method::kCopy, {}, "abXdef", {abc, def}), false,
       Join({Item(0, 0, 3, 3), Item(1, 0, 3, 0)})},
      {"crc mismatch in test mode", MakeCoderFolder(method::kCopy, {}, "abcdeX", {abc, def}), true,
       Join({Item(0, 1, 3, 0), Item(1, 1, 3, 3)})},
      // Items not begun are opened in test mode: no output file for them.
      {"unsupported method", MakeCoderFolder(IdBytes(0x7F00FF), {}, "abcdef", {abc, def}), false,
       Join({Item(0, 1, 3, 1), Item(1, 1, 3, 1)})},
      {"coder fails midway", MakeCoderFolder(IdBytes(testmethod::kFailAfter), {4, 0, 0, 0}, "abcdefghi", {abc, def, ghi}),
       false, Join({Item(0, 0, 3, 0), Item(1, 0, 3, 2), Item(2, 1, 3, 2)})},
      {"packed stream ends early", MakeCoderFolder(method::kCopy, {}, "abcd", {abc, def}), false,
       Join({Item(0, 0, 3, 0), Item(1, 0, 3, 2)})},
      {"truncated lzma", MakeCoderFolder(method::kLzma, lzma.props, lzma.packed.substr(0, 200), {MixedData(50000, 9), abc + def}),
       false, Join({Item(0, 0, 50000, 2), Item(1, 1, 6, 2)})},
      // Items complete: they keep their results and the folder is reported.
      {"data after the end", MakeCoderFolder(method::kCopy, {}, "abcdefXYZ", {abc, def}), false,
       Join({Item(0, 0, 3, 0), Item(1, 0, 3, 0), {"event 2 0 6"}})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Extraction x;
    // Damage is told through the item results and the folder event, so the extraction as a whole
    // still returns kOk.
    ASSERT_EQ(Extract(Archive({c.folder}), nullptr, c.testMode, *x.callback), kOk);
    // Calls is compared instead of ItemCalls, so an unexpected password request or event would
    // fail the case too.
    EXPECT_EQ(x.callback->Calls(), c.calls);
  }
}

TEST(FolderExtraction, WrongPasswordsAreRetriedWhileNothingWasWritten) {
  const std::string data = "secret";
  // The checking coder rejects a wrongly decrypted start before it writes anything. No item has
  // begun at that point, which is what allows another attempt.
  const SzFolder folder{{{IdBytes(testmethod::kChecked), {}, 1, data.size()},
                         {IdBytes(testmethod::kCipher), {}, 1, kCheckedMagic.size() + data.size()}},
                        {{0, 1}}, {}, {CipherBytes(kCheckedMagic + data, u"right")}, std::nullopt, {data}};
  const std::string archive = Archive({folder});
  struct Case {
    const char *what;
    bool answerPasswords;
    std::vector<UString> passwords;
    bool passwordDefined;
    Calls calls;
  };
  // The attempt number counts down from 3, and after "password 1" the failure becomes final. The
  // item is then opened in test mode with result 2. A retry also needs the callback to say that a
  // password is defined; without that the first failure stands.
  const Case cases[] = {
      {"always wrong", true, {u"wrong"}, true,
       Join({{"password 3", "retry", "password 2", "retry", "password 1"}, Item(0, 1, 6, 2)})},
      {"right at the second attempt", true, {u"wrong", u"right"}, true,
       Join({{"password 3", "retry", "password 2"}, Item(0, 0, 6, 0)})},
      {"no password known: no retry", true, {u"wrong"}, false, Join({{"password 3"}, Item(0, 1, 6, 2)})},
      {"no password provider", false, {}, false, Item(0, 1, 6, 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Extraction x;
    x.callback->answerPasswords = c.answerPasswords;
    x.callback->passwords = c.passwords;
    x.callback->passwordDefined = c.passwordDefined;
    ASSERT_EQ(Extract(archive, nullptr, false, *x.callback), kOk);
    EXPECT_EQ(x.callback->Calls(), c.calls);
  }
}

TEST(FolderExtraction, AWrongPasswordAfterOutputIsNotRetried) {
  // The cipher output fails its CRC only: bytes have reached the item.
  const std::string data = "plain words";
  // There is no checking coder here, so wrongly decrypted bytes go straight to the item and only
  // its CRC shows the error.
  const SzFolder folder = MakeCoderFolder(IdBytes(testmethod::kCipher), {}, CipherBytes(data, u"right"), {data});
  Extraction x;
  x.callback->answerPasswords = true;
  x.callback->passwords = {u"wrong"};
  x.callback->passwordDefined = true;
  ASSERT_EQ(Extract(Archive({folder}), nullptr, false, *x.callback), kOk);
  // The password is asked for once although retries are enabled: a second attempt would write the
  // item again after its first bytes were delivered.
  EXPECT_EQ(x.callback->Calls(), Join({{"password 3"}, Item(0, 0, data.size(), 3)}));
}

TEST(FolderExtraction, CallbackAndStreamFailuresStopExtraction) {
  // The second folder is there to show that a callback failure ends the whole extraction, not just
  // the folder it happened in.
  const std::string archive = Archive({MakeFolder(Method::kCopy, {"abc", "def"}), MakeFolder(Method::kCopy, {"g"})});
  constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80070070);
  Extraction opening;
  opening.callback->openResult = kAbort;
  EXPECT_EQ(Extract(archive, nullptr, false, *opening.callback), kAbort);
  // The item was refused while opening, so neither a begin nor an end follows.
  EXPECT_EQ(opening.callback->ItemCalls(), Calls{"open 0 0"});

  Extraction writing;
  writing.callback->writeResult = kDiskFull;
  EXPECT_EQ(Extract(archive, nullptr, false, *writing.callback), kDiskFull);
  // Writing fails after the item has begun. The error is returned unchanged and the item gets no
  // end call.
  EXPECT_EQ(writing.callback->ItemCalls(), (Calls{"open 0 0", "begin 0 3"}));
}

TEST(FolderExtraction, ItemsWithoutDataBetweenTheItemsOfAFolderAreReportedOnce) {
  SevenZipWriter w;
  w.AddFolder(MakeFolder(Method::kCopy, {"abc", "def"}));
  // The folder's two pieces go to items 0 and 2, because the empty file takes index 1 without
  // using one up. Matching pieces to items by plain index would lose "def".
  w.AddStreamItem(U("a"));
  w.AddEmptyFile(U("e"));
  w.AddStreamItem(U("b"));
  Extraction x;
  ASSERT_EQ(Extract(w.Build(), nullptr, false, *x.callback), kOk);
  EXPECT_EQ(x.callback->ItemCalls(), Join({Item(0, 0, 3, 0), Item(1, 0, 0, 0), Item(2, 0, 3, 0)}));
  EXPECT_EQ(x.callback->Data().at(2), "def");
}

} // namespace
