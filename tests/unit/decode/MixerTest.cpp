// Folder runs through the multi-threaded mixer: chains and a multi-stream
// coder over data larger than the binder buffers, early stops, failures,
// result precedence and the data-after-end check; none may hang or leak.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../codecs/TestStreams.h"
#include "codecs/CodecTable.h"
#include "codecs/FilterCoder.h"
#include "decode/CoderMixerMT.h"

using namespace selvane;
using namespace selvane::test;
using NCoderMixer2::CMixerMT;

namespace {

// Drives CMixerMT with real copy and filter coders and with small coders made for the tests, over
// in-memory streams. A mixer gets its graph first and its coders after that, in graph order.
// Before each run the binders are reset, sizes are set if the test needs them, and the main coder
// is chosen. The main coder runs on the calling thread and the others on their own threads, so
// many tests run with both choices.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80070070);

using AddOne = UnitFilter<4, false, 1>;
using AddThree = UnitFilter<16, false, 3>;

// Reads blocks of its two inputs in turn and writes each block pair out.
class InterleaveCoder : public CMyUnknownImp<ICompressCoder2> {
public:
  static constexpr size_t kBlock = 7000;
  HRESULT Code(ISequentialInStream *const *inStreams, const uint64_t *const *, uint32_t numInStreams,
               ISequentialOutStream *const *outStreams, const uint64_t *const *, uint32_t numOutStreams,
               ICompressProgressInfo *) override {
    if (numInStreams != 2 || numOutStreams != 1) return kInvalidArg;
    Bytes block(kBlock);
    for (;;) {
      size_t total = 0;
      for (uint32_t i = 0; i < 2; ++i) {
        // ReadFully takes the wanted size and returns the size read in the same variable, so it
        // has to be set again before each read.
        size_t got = kBlock;
        RINOK(ReadFully(inStreams[i], block.data(), &got));
        RINOK(WriteFully(outStreams[0], block.data(), got));
        total += got;
      }
      // One input may end first; the loop goes on until both give nothing. Inputs of 10000 and
      // 3000 bytes are written as 7000, 3000 and 3000 bytes, and the third round reads zero.
      if (total == 0) return kOk;
    }
  }
  // Builds the same order from whole buffers. It has to use the same kBlock as Code, or the two
  // would differ from the second block on.
  static Bytes Expected(const Bytes &a, const Bytes &b) {
    Bytes out;
    for (size_t pos = 0; pos < std::max(a.size(), b.size()); pos += kBlock)
      for (const Bytes *s : {&a, &b})
        if (pos < s->size()) out.insert(out.end(), s->begin() + pos, s->begin() + std::min(s->size(), pos + kBlock));
    return out;
  }
};

// Returns a fixed result without touching its streams; kThrow makes it throw.
constexpr HRESULT kThrow = 0x7FFFFFFF;
class FixedResultCoder : public CMyUnknownImp<ICompressCoder> {
public:
  explicit FixedResultCoder(HRESULT result) : result_(result) {}
  HRESULT Code(ISequentialInStream *, ISequentialOutStream *, const uint64_t *, const uint64_t *,
               ICompressProgressInfo *) override {
    // The exception must not leave the thread it is thrown on; the mixer has to turn it into a
    // result code.
    if (result_ == kThrow) throw std::runtime_error("coder failure");
    return result_;
  }

private:
  HRESULT result_;
};

MethodCoder Copy() {
  MethodCoder m;
  EXPECT_EQ(CreateMethodCoder(0x00, false, m), kOk);
  return m;
}

template <class Filter>
MethodCoder FilterOf() {
  auto coder = MakeObject<CFilterCoder>(false);
  coder->SetFilter(MakeObject<Filter>().get());
  MethodCoder m;
  m.coder = coder.get();
  // The mixer relies on this flag when it decides whether pack sizes stay exact through the coder.
  m.isFilter = true;
  return m;
}

MethodCoder Interleave() {
  MethodCoder m;
  // The temporary pointer from MakeObject ends with this statement, so m.coder2 must hold its own
  // reference by then.
  m.coder2 = MakeObject<InterleaveCoder>().get();
  m.numStreams = 2;
  return m;
}

MethodCoder Fixed(HRESULT result) {
  MethodCoder m;
  m.coder = MakeObject<FixedResultCoder>(result).get();
  return m;
}

// The output coder keeps its default, so in these graphs coder 0 writes the folder's output.
CoderGraph Graph(std::vector<uint32_t> streams, std::vector<CoderGraph::Bond> bonds, std::vector<uint32_t> packs) {
  CoderGraph g;
  for (uint32_t n : streams) g.coders.push_back({n});
  g.bonds = std::move(bonds);
  g.packStreams = std::move(packs);
  return g;
}

// The graph comes first because each appended coder is checked against the stream count at its
// place in it.
CMyComPtr<CMixerMT> MakeMixer(const CoderGraph &graph, const std::vector<MethodCoder> &coders) {
  auto mixer = MakeObject<CMixerMT>();
  EXPECT_EQ(mixer->SetGraph(graph), kOk);
  for (const MethodCoder &m : coders) EXPECT_EQ(mixer->AppendCoder(m), kOk);
  return mixer;
}

// One folder run with no sizes, as a full unpack of unknown size.
HRESULT RunFolder(CMixerMT &mixer, std::vector<CMyComPtr<MemInStream>> packs, ISequentialOutStream *out,
                  bool useFirst = false) {
  // Without the reset, a mixer that has already run would start with the state its binders had at
  // the end of the last folder.
  mixer.ResetBinders();
  std::vector<ISequentialInStream *> in;
  // The raw pointers stay valid through Run because packs, taken by value, holds the references.
  for (auto &p : packs) in.push_back(p.get());
  mixer.ChooseMainCoder(useFirst);
  // Starting from true shows that Run itself clears the flag.
  bool dataAfterEnd = true;
  const HRESULT hr = mixer.Run(in.data(), &out, nullptr, dataAfterEnd);
  EXPECT_FALSE(dataAfterEnd);
  return hr;
}

} // namespace

TEST(Mixer, SingleCopyCoderPassesThePackStream) {
  auto mixer = MakeMixer(Graph({1}, {}, {0}), {Copy()});
  const Bytes data = PatternBytes(300000);
  auto out = MakeObject<MemOutStream>();
  ASSERT_EQ(RunFolder(*mixer, {MakeObject<MemInStream>(data, 5000)}, out.get()), kOk);
  EXPECT_EQ(mixer->MainCoderIndex(), 0u);
  EXPECT_EQ(out->bytes, data);
}

TEST(Mixer, FilterChainOverCopyCrossesBinderBuffersAndIsReused) {
  // AddOne (output) <- AddThree <- Copy <- pack stream.
  const CoderGraph graph = Graph({1, 1, 1}, {{0, 1}, {1, 2}}, {2});
  auto mixer = MakeMixer(graph, {FilterOf<AddOne>(), FilterOf<AddThree>(), Copy()});
  // The same mixer runs three times and the main coder moves from coder 2 to coder 0 and back, so
  // nothing about the earlier choice may stick.
  for (bool useFirst : {false, true, false}) {
    // The 13 extra bytes keep the size from being a multiple of 4 or 16, so the filters also meet
    // an incomplete end. The changing seed would expose bytes left over from the run before.
    const Bytes data = PatternBytes(0x180000 + 13, useFirst ? 7 : 9);
    auto out = MakeObject<MemOutStream>(40000);
    ASSERT_EQ(RunFolder(*mixer, {MakeObject<MemInStream>(data, 65537)}, out.get(), useFirst), kOk);
    EXPECT_EQ(mixer->MainCoderIndex(), useFirst ? 0u : 2u);
    EXPECT_EQ(out->bytes, AddOne::Apply(AddThree::Apply(data)));
    // The size is counted anew for each run; adding to the old count would show from the second
    // run on.
    EXPECT_EQ(mixer->BondStreamSize(0), data.size());
    EXPECT_EQ(mixer->BondStreamSize(1), data.size());
  }
}

TEST(Mixer, MultiStreamCoderReadsABoundAndAPackedInput) {
  // Interleave reads stream 0 from Copy (stream 2) and stream 1 directly;
  // pack stream 0 is global stream 1, pack stream 1 is global stream 2.
  auto mixer = MakeMixer(Graph({2, 1}, {{0, 1}}, {1, 2}), {Interleave(), Copy()});
  const Bytes viaCopy = PatternBytes(600000, 3), direct = PatternBytes(900001, 4);
  auto out = MakeObject<MemOutStream>();
  // Streams are passed in pack order, direct first, while the expected data follows the coder's
  // inputs, where viaCopy is first. Swapping the two mappings would change the output.
  ASSERT_EQ(RunFolder(*mixer, {MakeObject<MemInStream>(direct, 10000), MakeObject<MemInStream>(viaCopy, 3000)},
                      out.get()),
            kOk);
  // The multi-stream coder becomes the main one although useFirst is false.
  EXPECT_EQ(mixer->MainCoderIndex(), 0u);
  EXPECT_EQ(out->bytes, InterleaveCoder::Expected(viaCopy, direct));
}

TEST(Mixer, ConsumerThatStopsEarlyCutsTheWriterWithoutError) {
  for (bool useFirst : {false, true}) {
    auto mixer = MakeMixer(Graph({1, 1}, {{0, 1}}, {1}), {FilterOf<AddOne>(), Copy()});
    const Bytes data = PatternBytes(0x300000);
    const uint64_t limit = 10;
    mixer->ResetBinders();
    mixer->SetCoderSizes(0, &limit, nullptr, true);
    // The copy coder is given no limit, so it has no reason of its own to stop before the end of
    // its 3 MiB input. It ends because its reader has gone.
    mixer->SetCoderSizes(1, nullptr, nullptr, true);
    mixer->ChooseMainCoder(useFirst);
    auto in = MakeObject<MemInStream>(data, 100000);
    auto out = MakeObject<MemOutStream>();
    ISequentialInStream *ins[] = {in.get()};
    ISequentialOutStream *outs[] = {out.get()};
    bool dataAfterEnd = false;
    // The cut that stops the copy coder is a normal end here and must not come out as an error.
    EXPECT_EQ(mixer->Run(ins, outs, nullptr, dataAfterEnd), kOk) << useFirst;
    const Bytes converted = AddOne::Apply(data);
    EXPECT_EQ(out->bytes, Bytes(converted.begin(), converted.begin() + 10));
    // Some bytes beyond the 10 are read ahead into buffers, so the test can ask for less than the
    // whole input but not for an exact position.
    EXPECT_LT(in->Position(), data.size());  // the writer stopped, it did not drain the input
  }
}

TEST(Mixer, FailuresAnywhereEndTheRunWithTheirCode) {
  const Bytes data = PatternBytes(0x200000);
  for (bool useFirst : {false, true}) {
    {
      auto mixer = MakeMixer(Graph({1, 1}, {{0, 1}}, {1}), {FilterOf<AddOne>(), Copy()});
      auto out = MakeObject<MemOutStream>();
      // The input fails after 700000 bytes. The filter sees its own input end early, and the run
      // still has to return the reader's code.
      EXPECT_EQ(
          RunFolder(*mixer, {MakeObject<MemInStream>(data, 50000, 700000, kAccessDenied)}, out.get(), useFirst),
          kAccessDenied);
      EXPECT_LE(out->bytes.size(), 700000u);
    }
    {
      auto mixer = MakeMixer(Graph({1, 1, 1}, {{0, 1}, {1, 2}}, {2}), {Copy(), FilterOf<AddThree>(), Copy()});
      // The output fails after 600000 bytes, at the far end of the chain from the pack stream. The
      // coders behind it are cut off while they still have data, and kDiskFull must win over those
      // cuts.
      auto out = MakeObject<MemOutStream>(UINT32_MAX, 600000, kDiskFull);
      EXPECT_EQ(RunFolder(*mixer, {MakeObject<MemInStream>(data)}, out.get(), useFirst), kDiskFull);
    }
  }
}

// The table puts kAbort before kOutOfMemory and kFalse before kFail, whichever coder returns them.
// kFail gives way to the more telling codes, and kOutputCut counts as success next to kOk but
// yields to kFail.
TEST(Mixer, ResultPrecedence) {
  const struct {
    HRESULT output, upstream, expected;
  } cases[] = {
      {kOk, kOk, kOk},
      {kOk, kOutputCut, kOk},
      {kFalse, kFail, kFalse},
      {kFail, kFalse, kFalse},
      {kOutOfMemory, kAbort, kAbort},
      {kAbort, kOutOfMemory, kAbort},
      {kFail, kOutOfMemory, kOutOfMemory},
      {kFalse, kAccessDenied, kAccessDenied},
      {kNotImpl, kAccessDenied, kNotImpl},
      {kFail, kOutputCut, kFail},
      {kOutputCut, kFail, kFail},
      {kThrow, kOk, kFail},  // thrown on the calling thread
      {kOk, kThrow, kFail},  // thrown on a coder thread
  };
  for (const auto &c : cases) {
    auto mixer = MakeMixer(Graph({1, 1}, {{0, 1}}, {1}), {Fixed(c.output), Fixed(c.upstream)});
    auto out = MakeObject<MemOutStream>();
    // With useFirst set, coder 0 runs on the calling thread and coder 1 on a thread of its own, so
    // the two kThrow cases cover both places. The pack stream can be empty because these coders do
    // not read it.
    EXPECT_EQ(RunFolder(*mixer, {MakeObject<MemInStream>(Bytes{})}, out.get(), true), c.expected)
        << std::hex << c.output << " " << c.upstream;
  }
}

TEST(Mixer, CopyStoppingShortOfItsPackSizeIsDataAfterTheEnd) {
  // With 200 packed and 100 unpacked bytes, 100 stay unread, and that is reported in finish mode
  // only. With 100 packed bytes nothing is left to report.
  const struct {
    uint64_t packSize;
    bool finish, expected;
  } cases[] = {{200, true, true}, {200, false, false}, {100, true, false}};
  for (const auto &c : cases) {
    auto mixer = MakeMixer(Graph({1}, {}, {0}), {Copy()});
    const uint64_t unpackSize = 100;
    const uint64_t *packSizes[] = {&c.packSize};
    mixer->ResetBinders();
    mixer->SetCoderSizes(0, &unpackSize, packSizes, c.finish);
    mixer->ChooseMainCoder(false);
    auto in = MakeObject<MemInStream>(PatternBytes(static_cast<size_t>(c.packSize)));
    auto out = MakeObject<MemOutStream>();
    ISequentialInStream *ins[] = {in.get()};
    ISequentialOutStream *outs[] = {out.get()};
    // The flag starts as the opposite of the expected value, so the check fails if Run leaves it
    // alone.
    bool dataAfterEnd = !c.expected;
    EXPECT_EQ(mixer->Run(ins, outs, nullptr, dataAfterEnd), kOk);
    EXPECT_EQ(dataAfterEnd, c.expected) << c.packSize << c.finish;
    EXPECT_EQ(out->bytes.size(), 100u);
  }
}

TEST(Mixer, RefusesGraphsAndCodersThatDoNotFit) {
  auto mixer = MakeObject<CMixerMT>();
  EXPECT_EQ(mixer->SetGraph(Graph({1, 1}, {}, {0, 1})), kInvalidArg);
  // The refused graph must not spoil the mixer: the same object accepts a valid graph afterwards.
  ASSERT_EQ(mixer->SetGraph(Graph({2, 1}, {{0, 1}}, {1, 2})), kOk);
  EXPECT_EQ(mixer->AppendCoder(Copy()), kInvalidArg);  // needs two inputs
  EXPECT_EQ(mixer->AppendCoder(MethodCoder{}), kInvalidArg);
  // The two refused coders took no place, so this one is still checked as coder 0, which has two
  // inputs.
  ASSERT_EQ(mixer->AppendCoder(Interleave()), kOk);
  // Run with a coder missing.
  auto out = MakeObject<MemOutStream>();
  ISequentialOutStream *outs[] = {out.get()};
  bool dataAfterEnd = false;
  // One of two coders is present. The missing one has to be noticed before the inputs are used,
  // since their array is null here.
  EXPECT_EQ(mixer->Run(nullptr, outs, nullptr, dataAfterEnd), kFail);
}

TEST(Mixer, PackSizesAreExactOnlyThroughFilters) {
  auto overDecoder = MakeMixer(Graph({1, 1}, {{0, 1}}, {1}), {FilterOf<AddOne>(), Copy()});
  // Coder 0 reads what the copy coder puts out, and its size is not known exactly from the pack
  // stream. Coder 1 reads the pack stream directly.
  EXPECT_FALSE(overDecoder->PackSizesExactForCoder(0));
  EXPECT_TRUE(overDecoder->PackSizesExactForCoder(1));
  auto overFilter = MakeMixer(Graph({1, 1}, {{0, 1}}, {1}), {Copy(), FilterOf<AddOne>()});
  // Here a filter sits between coder 0 and the pack stream. It passes on as many bytes as it takes
  // in, so the pack size still holds.
  EXPECT_TRUE(overFilter->PackSizesExactForCoder(0));
}
