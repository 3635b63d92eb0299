// The codec table (fixed order, lookup, creation, filters wrapped in the
// filter coder) and the format list built from the format table.
#include <gtest/gtest.h>

#include <string>

#include "TestStreams.h"
#include "codecs/Codecs.h"
#include "codecs/CodecTable.h"
#include "codecs/FilterCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

using PlainFilter = UnitFilter<4, false>;

// A filter that also takes property bytes, to see them forwarded.
class PropsFilter : public CMyUnknownImp<ICompressFilter, ICompressSetDecoderProperties2> {
public:
  // Init has no state to reset, and Filter below reports all bytes as done without touching them,
  // so only the property call has a visible effect.
  HRESULT Init() override { return kOk; }
  uint32_t Filter(uint8_t *, uint32_t size) override { return size; }
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override {
    // The size is tested first, so data is not read when no bytes are passed.
    return size == 1 && data[0] == 7 ? kOk : kInvalidArg;
  }
};

// Offers ICompressCoder2 and neither ICompressCoder nor ICompressFilter. That makes it fit for the
// multi-stream row and wrong for the mislabelled one. The class doesn't check how many streams it
// gets; the count of 2 is in the table row.
class TwoInputCoder : public CMyUnknownImp<ICompressCoder2> {
public:
  HRESULT Code(ISequentialInStream *const *, const uint64_t *const *, uint32_t, ISequentialOutStream *const *,
               const uint64_t *const *, uint32_t, ICompressProgressInfo *) override {
    return kOk;
  }
};

constexpr uint64_t kPlainFilterId = 0x7F000001;
constexpr uint64_t kPropsFilterId = 0x7F000002;
constexpr uint64_t kTwoInputId = 0x7F000003;
constexpr uint64_t kMislabelledId = 0x7F000004;

// Static storage keeps these records alive longer than any table that is handed their addresses.
const CodecRecord kTestRecords[] = {
    {&CreateCodec<PlainFilter, ICompressFilter>, nullptr, kPlainFilterId, "Plain", 1, true},
    {&CreateCodec<PropsFilter, ICompressFilter>, nullptr, kPropsFilterId, "Props", 1, true},
    {&CreateCodec<TwoInputCoder, ICompressCoder2>, nullptr, kTwoInputId, "Two", 2, false},
    // Says "filter" but creates a multi-stream coder.
    {&CreateCodec<TwoInputCoder, ICompressCoder2>, nullptr, kMislabelledId, "Bad", 1, true},
};

// Each call builds a separate table, so the tests neither depend on the global table nor change
// it.
CodecTable TestTable() {
  CodecTable table;
  for (const CodecRecord &record : kTestRecords) table.Add(&record);
  return table;
}

} // namespace

TEST(MethodRegistry, BuiltinTableKeepsItsFixedOrder) {
  const char *const names[] = {"BCJ2", "BCJ",   "PPC",   "IA64", "ARM",  "ARMT", "SPARC",
                               "Copy", "Delta", "LZMA2", "LZMA", "PPMD", "7zAES"};
  const CodecTable &table = GlobalCodecTable();
  // At least, not exactly: rows may be added after these thirteen, but none may be inserted before
  // or among them. It is fatal because the loop reads At(i) for each name.
  ASSERT_GE(table.Count(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_STREQ(table.At(i).name, names[i]) << i;
  EXPECT_EQ(table.At(0).numStreams, 4u);
  // 7 is the position of Copy in the list above, counted from 0.
  EXPECT_EQ(FindCodecIndex(0x00, false), 7);
  EXPECT_EQ(FindCodecIndex(0x00, true), 7);  // Copy encodes with the same function
}

TEST(MethodRegistry, CopyIsCreatedAsASimpleCoder) {
  MethodCoder created;
  ASSERT_EQ(CreateMethodCoder(0x00, false, created), kOk);
  ASSERT_TRUE(created.coder);
  // A coder comes back in one of two members: coder for a single stream, coder2 for several.
  // Callers can tell which kind they got by which one is set.
  EXPECT_FALSE(created.coder2);
  EXPECT_FALSE(created.isFilter);
  EXPECT_EQ(created.numStreams, 1u);
}

TEST(MethodRegistry, UnknownOrDecoderlessMethodGivesAnEmptyCoder) {
  // Another archiver's method, and rows whose decoder is not in this build.
  for (uint64_t id : {uint64_t{0x040108}, uint64_t{0xFFFFFFFFFFFFFFFF}, uint64_t{0x21}}) {
    // Keeps the test valid as the table grows: an id that has gained a decoder is skipped instead
    // of failing.
    if (FindCodecIndex(id, false) >= 0) continue;  // a decoder exists by now
    MethodCoder created;
    // Set beforehand to prove that creation clears old contents even when it finds nothing.
    created.isFilter = true;
    // An unknown method is not an error code. Callers must test IsEmpty, since kOk alone doesn't
    // mean that there is a coder.
    EXPECT_EQ(CreateMethodCoder(id, false, created), kOk);
    EXPECT_TRUE(created.IsEmpty());
    EXPECT_FALSE(created.isFilter);
  }
  // A decoder-only method asked for its encoder.
  for (uint64_t id : {uint64_t{0x030101}, uint64_t{0x0303011B}}) {
    MethodCoder created;
    EXPECT_EQ(CreateMethodCoder(id, true, created), kOk);
    EXPECT_TRUE(created.IsEmpty());
  }
}

TEST(MethodRegistry, CreateByIndexOutsideTheTableCreatesNothing) {
  CMyComPtr<ICompressFilter> filter;
  MethodCoder created;
  // -1 is also what FindCodecIndex returns when it finds nothing, so a failed lookup can be passed
  // on without a check in between.
  EXPECT_EQ(CreateCodecByIndex(-1, false, filter, created), kOk);
  // 1000 lies beyond any table, as a table holds at most 64 records.
  EXPECT_EQ(CreateCodecByIndex(1000, false, filter, created), kOk);
  EXPECT_TRUE(created.IsEmpty());
  EXPECT_FALSE(filter);
}

TEST(MethodRegistry, FilterRowsComeBackWrappedInAFilterCoder) {
  const CodecTable table = TestTable();
  MethodCoder created;
  ASSERT_EQ(table.CreateMethodCoder(kPlainFilterId, false, created), kOk);
  ASSERT_TRUE(created.coder);
  EXPECT_TRUE(created.isFilter);
  EXPECT_EQ(created.numStreams, 1u);
  // The cast tells the wrapper from a bare filter, which the caller could not run as a coder.
  EXPECT_NE(dynamic_cast<CFilterCoder *>(created.coder.get()), nullptr);

  // The wrapped coder runs the filter.
  auto in = MakeObject<MemInStream>(Bytes{1, 2, 3, 4, 5});
  auto out = MakeObject<MemOutStream>();
  EXPECT_EQ(created.coder->Code(in.get(), out.get(), nullptr, nullptr, nullptr), kOk);
  // The first four bytes form a whole unit and each goes up by one. The fifth is too short for a
  // unit and passes through unchanged, so the output ends in 5, 5.
  EXPECT_EQ(out->bytes, (Bytes{2, 3, 4, 5, 5}));

  // Interfaces the filter lacks are not answered by its wrapper.
  CMyComPtr<ICryptoSetPassword> password;
  EXPECT_EQ(created.coder.QueryInterface(password), kNoInterface);
  CMyComPtr<ICompressSetDecoderProperties2> props;
  EXPECT_EQ(created.coder.QueryInterface(props), kNoInterface);
  // A refused query must also leave the pointer null.
  EXPECT_FALSE(props);
}

TEST(MethodRegistry, FilterCoderForwardsTheFiltersPropertyInterface) {
  const CodecTable table = TestTable();
  MethodCoder created;
  ASSERT_EQ(table.CreateMethodCoder(kPropsFilterId, false, created), kOk);
  CMyComPtr<ICompressSetDecoderProperties2> props;
  // The query goes to the wrapper, although only the filter inside implements the interface.
  ASSERT_EQ(created.coder.QueryInterface(props), kOk);
  const uint8_t good = 7, bad = 8;
  EXPECT_EQ(props->SetDecoderProperties2(&good, 1), kOk);
  // The filter's own error code must come back through the wrapper unaltered.
  EXPECT_EQ(props->SetDecoderProperties2(&bad, 1), kInvalidArg);
}

TEST(MethodRegistry, MultiStreamRowsGiveACoder2WithTheirStreamCount) {
  const CodecTable table = TestTable();
  MethodCoder created;
  ASSERT_EQ(table.CreateMethodCoder(kTwoInputId, false, created), kOk);
  EXPECT_FALSE(created.coder);
  ASSERT_TRUE(created.coder2);
  // The count is taken from the record, not asked of the object.
  EXPECT_EQ(created.numStreams, 2u);
  EXPECT_FALSE(created.isFilter);
}

TEST(MethodRegistry, ObjectWithoutTheExpectedInterfaceIsRefusedAndFreed) {
  const CodecTable table = TestTable();
  MethodCoder created;
  // The row claims a filter, but its object has no filter interface. Unlike an unknown id, which
  // gives kOk and an empty result, this is reported as an error.
  EXPECT_EQ(table.CreateMethodCoder(kMislabelledId, false, created), kNoInterface);
  EXPECT_TRUE(created.IsEmpty());
}

TEST(MethodRegistry, TableDropsRecordsBeyondSixtyFour) {
  CodecTable table;
  // The vector gets its full size at once and doesn't grow later, so the addresses passed to Add
  // stay valid.
  std::vector<CodecRecord> records(70, kTestRecords[0]);
  for (size_t i = 0; i < records.size(); ++i) {
    // Ids equal positions, so a lookup shows directly which records were kept: 63 is the last one
    // in, 64 the first one dropped.
    records[i].id = i;
    table.Add(&records[i]);
  }
  EXPECT_EQ(table.Count(), CodecTable::kMaxRecords);
  EXPECT_EQ(table.FindCodecIndex(63, false), 63);
  EXPECT_EQ(table.FindCodecIndex(64, false), -1);
}

TEST(CCodecs, LoadFormatsBuildsOneEntryPerRecordWithPairedExtensions) {
  const uint8_t signature[] = {'T', 'S', 'T'};
  const FormatRecord archive{0x0008, 0x07, 3, 0, signature, "Arc", "arc", nullptr, nullptr, nullptr, nullptr};
  const FormatRecord split{0x0000, 0xEA, 0, 0, nullptr, "Split", "001", nullptr, nullptr, nullptr, nullptr};
  // The two lists pair up by position: tgz with gz, tar with *, taz with tar. The leading and
  // doubled spaces check that blanks don't produce empty entries.
  const FormatRecord paired{0x0100, 0x10, 0, 0, nullptr, "Many", " tgz  tar taz", "gz * tar", nullptr, nullptr,
                            nullptr};
  FormatTable table;
  table.Add(&archive);
  table.Add(&split);
  table.Add(&paired);

  auto codecs = MakeObject<CCodecs>();
  ASSERT_EQ(codecs->LoadFormats(table), kOk);
  ASSERT_EQ(codecs->formats.size(), 3u);
  const FormatEntry &first = codecs->formats[0];
  EXPECT_EQ(first.name, u"Arc");
  EXPECT_EQ(first.flags, 0x0008u);
  ASSERT_EQ(first.extensions.size(), 1u);
  EXPECT_EQ(first.extensions[0].ext, u"arc");
  // A record without a second list gives an empty string.
  EXPECT_EQ(first.extensions[0].addExt, u"");
  ASSERT_EQ(codecs->formats[1].extensions.size(), 1u);
  EXPECT_EQ(codecs->formats[1].extensions[0].ext, u"001");

  const auto &many = codecs->formats[2].extensions;
  ASSERT_EQ(many.size(), 3u);
  EXPECT_EQ(many[0].ext, u"tgz");
  EXPECT_EQ(many[0].addExt, u"gz");
  EXPECT_EQ(many[1].ext, u"tar");
  EXPECT_EQ(many[1].addExt, u"");  // "*" means none
  EXPECT_EQ(many[2].ext, u"taz");
  EXPECT_EQ(many[2].addExt, u"tar");

  // Loading again starts over.
  ASSERT_EQ(codecs->LoadFormats(table), kOk);
  // Still three, not six: the second load replaces the entries instead of appending to them.
  EXPECT_EQ(codecs->formats.size(), 3u);

  // Asks for an interface that the object does not implement, through the raw call, so no smart
  // pointer is involved.
  void *raw = nullptr;
  EXPECT_EQ(codecs->QueryInterface(ICompressCoder::kIid, &raw), kNoInterface);
}
