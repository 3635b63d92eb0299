// The 7z handler through its interfaces: item and archive properties, flags
// after failed opens, raw names.
#include <gtest/gtest.h>

#include "MemoryInStream.h"
#include "TestArchive.h"
#include "archive/7z/Handler.h"
#include "archive/PropertyIds.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

// Fixture around one handler at a time. Open replaces the handler, so a test can open several
// archives in turn, and the other helpers query whichever handler is current. They dereference it
// unchecked, so a test has to call Open or set the handler first. After a failed Open the handler
// stays in place, which is what lets its error flags be read.
class HandlerTest : public ::testing::Test {
protected:
  HRESULT Open(const std::string &bytes) {
    handler_ = MakeObject<CHandler>();
    CMyComPtr<MemoryInStream> stream = MakeObject<MemoryInStream>(bytes);
    return handler_->Open(0, stream.get(), nullptr, nullptr);
  }
  // The call must succeed even for a property the item lacks; absence shows as an empty value.
  // Calls expected to fail therefore have to go to the handler directly.
  PropVariant Item(uint32_t index, uint32_t id) {
    PropVariant v;
    EXPECT_EQ(handler_->GetItemProp(index, id, &v), kOk);
    return v;
  }
  PropVariant Archive(uint32_t id) {
    PropVariant v;
    EXPECT_EQ(handler_->GetArchiveProp(id, &v), kOk);
    return v;
  }
  uint32_t Count() {
    // Starts at a value no test expects, so a handler that returns success without writing the
    // count is noticed.
    uint32_t n = 99;
    EXPECT_EQ(handler_->ItemCount(&n), kOk);
    return n;
  }

  CMyComPtr<CHandler> handler_;
};

// Builds four items: two files sharing one Copy folder, a directory and an anti-item, with indices
// 0 to 3 in that order. The optional fields are split between the two files, so that for each
// field one file shows the value and the other shows how its absence is served.
SevenZipWriter Sample() {
  SevenZipWriter w;
  w.AddSolid({{U("dir/a.txt"), "alpha"}, {U("dir/b.txt"), "beta"}}, Method::kCopy);
  w.AddDirectory(U("dir"));
  w.AddAnti(U("old/gone"));
  // The writer's items are addressed by index, so these lines depend on the order of the Add calls
  // above.
  w.items[0].attrib = 0x21;
  w.items[0].mTime = 0x01D0000000000001;
  w.items[1].cTime = 0x01D0000000000002;
  w.items[1].aTime = 0x01D0000000000003;
  w.items[1].startPos = 4096;
  w.comment = "abc";
  return w;
}

TEST_F(HandlerTest, ServesItemProperties) {
  ASSERT_EQ(Open(Sample().Build()), kOk);
  ASSERT_EQ(Count(), 4u);

  // The name was stored with a forward slash; the path property turns it into a backslash.
  EXPECT_EQ(Item(0, kpidPath).Text(), u"dir\\a.txt");
  EXPECT_EQ(Item(0, kpidPath).Type(), kVtBstr);
  EXPECT_EQ(Item(2, kpidPath).Text(), u"dir");
  EXPECT_EQ(Item(0, kpidSize).UInt64(), 5u);
  EXPECT_EQ(Item(1, kpidSize).UInt64(), 4u);
  // A directory still has a size value of the 64-bit type, whereas its CRC below is empty.
  EXPECT_EQ(Item(2, kpidSize).Type(), kVtUi8);
  EXPECT_EQ(Item(0, kpidCRC).UInt32(), TestCrc("alpha"));
  EXPECT_TRUE(Item(2, kpidCRC).IsEmpty());

  // The first item of a solid folder carries the folder's packed size, the
  // next ones none; items without a folder 0.
  EXPECT_EQ(Item(0, kpidPackSize).UInt64(), 9u);
  EXPECT_TRUE(Item(1, kpidPackSize).IsEmpty());
  EXPECT_EQ(Item(2, kpidPackSize).Type(), kVtUi8);
  EXPECT_EQ(Item(2, kpidPackSize).UInt64(), 0u);

  // BoolValue gives the raw variant boolean, in which true is -1 and not 1; AsBool gives an
  // ordinary bool.
  EXPECT_EQ(Item(0, kpidIsDir).BoolValue(), 0);
  EXPECT_EQ(Item(2, kpidIsDir).BoolValue(), -1);
  EXPECT_EQ(Item(3, kpidIsAnti).BoolValue(), -1);
  EXPECT_EQ(Item(0, kpidIsAnti).Type(), kVtBool);
  EXPECT_FALSE(Item(0, kpidIsAnti).AsBool());
  EXPECT_EQ(Item(0, kpidEncrypted).Type(), kVtBool);
  EXPECT_FALSE(Item(0, kpidEncrypted).AsBool());
  // A directory has no folder whose coders could be looked at, yet the answer is a definite false
  // and not an empty value.
  EXPECT_FALSE(Item(2, kpidEncrypted).AsBool());

  EXPECT_EQ(Item(0, kpidAttrib).UInt32(), 0x21u);
  EXPECT_TRUE(Item(1, kpidAttrib).IsEmpty());
  EXPECT_EQ(Item(0, kpidMTime).Type(), kVtFileTime);
  EXPECT_EQ(Item(0, kpidMTime).FileTime(), 0x01D0000000000001u);
  EXPECT_TRUE(Item(0, kpidCTime).IsEmpty());
  EXPECT_EQ(Item(1, kpidCTime).FileTime(), 0x01D0000000000002u);
  EXPECT_EQ(Item(1, kpidATime).FileTime(), 0x01D0000000000003u);
  EXPECT_EQ(Item(1, kpidPosition).UInt64(), 4096u);
  EXPECT_TRUE(Item(0, kpidPosition).IsEmpty());

  // Properties the handler doesn't serve for an item come back as success with an empty value, not
  // as an error.
  for (uint32_t id : {kpidName, kpidMethod, kpidSolid, kpidComment, kpidNumSubFiles})
    EXPECT_TRUE(Item(0, id).IsEmpty()) << id;
  PropVariant v;
  // Four items means index 4 is the first one out of range.
  EXPECT_EQ(handler_->GetItemProp(4, kpidPath, &v), kInvalidArg);
}

TEST_F(HandlerTest, ServesArchiveProperties) {
  ASSERT_EQ(Open(Sample().Build()), kOk);
  EXPECT_EQ(Archive(kpidComment).Text(), u"abc");
  // With nothing wrong, error flags are still served as a zero, while warning flags are left
  // empty.
  EXPECT_EQ(Archive(kpidErrorFlags).Type(), kVtUi4);
  EXPECT_EQ(Archive(kpidErrorFlags).UInt32(), 0u);
  EXPECT_TRUE(Archive(kpidWarningFlags).IsEmpty());
  EXPECT_TRUE(Archive(kpidPhySize).IsEmpty());

  SevenZipWriter w;
  w.AddFile(U("f"), "x");
  // One extra byte after the end of the header doesn't stop the archive from opening; it only sets
  // a warning flag.
  w.damage.afterHeaderEnd = "!";
  ASSERT_EQ(Open(w.Build()), kOk);
  EXPECT_EQ(Archive(kpidWarningFlags).UInt32(), 256u);
  EXPECT_TRUE(Archive(kpidComment).IsEmpty());
}

// A failed Open must leave the handler usable: it reports no items, and its error flags still tell
// what went wrong. Each case expects one flag value, so a different or additional flag fails the
// test.
TEST_F(HandlerTest, FailedOpensKeepTheirFlags) {
  struct Case {
    const char *what;
    std::string bytes;
    HRESULT result;
    uint32_t errorFlags;
  };
  SevenZipWriter badCrc;
  badCrc.AddFile(U("f"), "x");
  // The header itself stays intact and only its recorded CRC is replaced, so the mismatch is all
  // the handler can object to.
  badCrc.damage.nextHeaderCrc = 1;
  // An encoded header whose one coder has a method nobody knows.
  const std::string unknownMethodHeader =
      std::string("\x17\x06\x00\x01\x09\x04\x00\x07\x0B\x01\x00\x01\x03\x7F\x00\xFF\x0C\x04\x00\x00", 20);
  const std::string full = badCrc.Build();
  // The truncated case reuses the archive with the wrong CRC but reports 32 and not 2, so the
  // missing end has to be noticed before the CRC is compared. The last case shows that an archive
  // with no header at all is valid and simply has no items.
  const Case cases[] = {
      {"no signature", "not an archive at all, not even close to one", kFalse, 1},
      {"headers error", full, kFalse, 2},
      {"truncated", full.substr(0, full.size() - 1), kFalse, 32},
      {"encoded header, unknown method", WrapHeader("abcd", unknownMethodHeader), kFalse, 256},
      {"empty archive", WrapHeader("", ""), kOk, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.bytes), c.result);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(Archive(kpidErrorFlags).UInt32(), c.errorFlags);
    EXPECT_TRUE(Archive(kpidWarningFlags).IsEmpty());
  }
}

// The AES coder is the second of the folder and feeds the first input of the BCJ2 coder, so
// looking only at the first coder would miss it. The archive is opened but not extracted, which is
// why the packed bytes needn't decode to anything.
TEST_F(HandlerTest, EncryptedWhenAnyCoderOfTheFolderIsAes) {
  SzFolder f;
  f.coders = {{method::kBcj2, {}, 4, 3}, {method::kAes, {0x01, 0x02}, 1, 3}};
  // Inputs are numbered across all coders: 0 to 3 belong to BCJ2 and 4 to AES. The bond connects
  // input 0 to the output of coder 1, which leaves inputs 1 to 4 for the four packed streams.
  f.bonds = {{0, 1}};
  f.packedInputs = {1, 2, 3, 4};
  f.packed = {"a", "b", "c", "d"};
  f.contents = {"xyz"};
  SevenZipWriter w;
  w.AddFolder(f);
  w.AddStreamItem(U("secret"));
  // This file has a folder of its own, so it must stay unencrypted although another folder of the
  // archive uses AES.
  w.AddFile(U("plain"), "p");
  ASSERT_EQ(Open(w.Build()), kOk);
  EXPECT_TRUE(Item(0, kpidEncrypted).AsBool());
  EXPECT_FALSE(Item(1, kpidEncrypted).AsBool());
}

TEST_F(HandlerTest, RawNamesPointIntoTheDatabase) {
  SevenZipWriter w;
  w.AddFile(U("dir/ä"), "x");
  // With its terminator this name has 16,384 units, the length at which the path property stops
  // serving it.
  w.AddEmptyFile(UString(16383, u'n'));
  ASSERT_EQ(Open(w.Build()), kOk);

  CMyComPtr<IArchiveGetRawProps> raw;
  ASSERT_EQ(handler_->QueryInterface(IArchiveGetRawProps::kIid, reinterpret_cast<void **>(raw.ReceiveOut())), kOk);
  const void *data = nullptr;
  uint32_t size = 0, type = 0;
  ASSERT_EQ(raw->GetItemRawProp(0, kpidPath, &data, &size, &type), kOk);
  EXPECT_EQ(type, uint32_t{kRawPropUtf16z});
  // The size is in bytes and includes the terminator: five units and a zero make 6 * 2 = 12.
  ASSERT_EQ(size, 12u);
  EXPECT_EQ(UString(static_cast<const char16_t *>(data)), u"dir/ä"); // stored separators stay
  // A property without a raw form isn't an error; it clears the pointer and the type that the
  // previous call had set.
  ASSERT_EQ(raw->GetItemRawProp(0, kpidSize, &data, &size, &type), kOk);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(type, 0u);

  // A name of 16,384 units with its terminator is served raw but not as a path.
  ASSERT_EQ(raw->GetItemRawProp(1, kpidPath, &data, &size, &type), kOk);
  EXPECT_EQ(size, 16384u * 2);
  EXPECT_TRUE(Item(1, kpidPath).IsEmpty());

  // The starting values differ from the expected results, so an output the handler forgets to
  // write shows up.
  uint32_t parent = 0, parentType = 9, count = 9, id = 0;
  EXPECT_EQ(raw->GetItemParent(0, &parent, &parentType), kOk);
  EXPECT_EQ(parent, 0xFFFFFFFFu);
  EXPECT_EQ(parentType, 0u);
  EXPECT_EQ(raw->RawPropCount(&count), kOk);
  // The count is 0, yet slot 0 below still answers with an ID and clears the name passed in.
  EXPECT_EQ(count, 0u);
  UString name = u"x";
  EXPECT_EQ(raw->RawPropInfoAt(0, &name, &id), kOk);
  EXPECT_EQ(id, uint32_t{kpidNtSecure});
  EXPECT_TRUE(name.empty());
}

TEST_F(HandlerTest, InterfaceAndInfoSlots) {
  // No archive is opened, so everything below has to work on a fresh handler.
  handler_ = MakeObject<CHandler>();
  CMyComPtr<IInArchive> archive;
  EXPECT_EQ(handler_->QueryInterface(IInArchive::kIid, reinterpret_cast<void **>(archive.ReceiveOut())), kOk);
  CMyComPtr<IUnknown> unknown;
  EXPECT_EQ(handler_->QueryInterface(IUnknown::kIid, reinterpret_cast<void **>(unknown.ReceiveOut())), kOk);
  // COM identifies an object by its IUnknown pointer. The handler has several interfaces, and the
  // casts to void compare the bare addresses without any conversion between them.
  EXPECT_EQ(static_cast<void *>(unknown.get()), static_cast<void *>(archive.get()));
  uint32_t count = 9, id = 0;
  uint16_t type = 0;
  UString name;
  EXPECT_EQ(archive->ItemPropCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(archive->ArchivePropCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(archive->ItemPropInfoAt(0, &name, &id, &type), kNotImpl);
  EXPECT_EQ(archive->ArchivePropInfoAt(0, &name, &id, &type), kNotImpl);
  EXPECT_GE(handler_->Settings().numThreads, 1u);
  EXPECT_GT(handler_->Settings().memLimit, 0u);
  EXPECT_TRUE(handler_->Settings().checkCrc);
}

TEST(PropertyIds, NamesAndTypes) {
  EXPECT_STREQ(GetPropIdInfo(kpidPath).displayName, "Path");
  EXPECT_EQ(GetPropIdInfo(kpidMTime).type, kVtFileTime);
  EXPECT_STREQ(GetPropIdInfo(kpidErrorFlags).displayName, "Errors");
  EXPECT_EQ(GetPropIdInfo(kpidErrorFlags).type, kVtUi4);
  EXPECT_STREQ(GetPropIdInfo(kpidCopyLink).displayName, "Copy Link");
  // An ID without an entry gives a null name, so callers have to check the name before they use
  // it.
  EXPECT_EQ(GetPropIdInfo(96).displayName, nullptr);
}

} // namespace
