// The branch filters and Delta as the registry creates them (wrapped in the
// filter coder), against liblzma's encoders, with odd buffer and read sizes;
// plus their direct filter contract and property checks.
#include <gtest/gtest.h>
#include <lzma.h>

#include "CodeLikeData.h"
#include "CoderRuns.h"
#include "LzmaFilterOracle.h"
#include "codecs/BcjCoder.h"
#include "codecs/CodecTable.h"
#include "codecs/DeltaCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

MethodCoder Create(uint64_t methodId) {
  MethodCoder created;
  EXPECT_EQ(CreateMethodCoder(methodId, false, created), kOk);
  EXPECT_TRUE(created.coder);
  EXPECT_TRUE(created.isFilter);
  return created;
}

// A buffer of 4096 bytes (odd sizes round down) fed by reads of odd sizes,
// so instructions straddle both reads and passes.
CoderRun RunFiltered(ICompressCoder *coder, const Bytes &input) {
  CMyComPtr<ICompressSetBufSize> bufSize;
  EXPECT_EQ(CMyComPtr<ICompressCoder>(coder).QueryInterface(bufSize), kOk);
  bufSize->SetInBufSize(0, 5001);
  bufSize->SetOutBufSize(0, 0x80000);
  RunOptions o;
  o.readChunk = 1237;
  return RunCoder(coder, input, o);
}

} // namespace

TEST(BranchFilterCoders, UndoLiblzmasBranchFilters) {
  struct Case {
    uint64_t methodId;
    CodeKind kind;
    uint64_t lzmaFilter;
  };
  const Case cases[] = {
      {0x03030103, CodeKind::kX86, LZMA_FILTER_X86},       {0x03030205, CodeKind::kPowerPc, LZMA_FILTER_POWERPC},
      {0x03030401, CodeKind::kIa64, LZMA_FILTER_IA64},     {0x03030501, CodeKind::kArm, LZMA_FILTER_ARM},
      {0x03030701, CodeKind::kArmThumb, LZMA_FILTER_ARMTHUMB}, {0x03030805, CodeKind::kSparc, LZMA_FILTER_SPARC},
      {0x0A, CodeKind::kArm64, LZMA_FILTER_ARM64},
  };
  for (const Case &c : cases) {
    // An odd size leaves an unconvertible tail at the very end.
    const Bytes plain = MakeCodeLike(c.kind, 50003, static_cast<uint32_t>(c.methodId));
    const Bytes filtered = FilterWithLiblzma(plain, c.lzmaFilter);
    ASSERT_NE(filtered, plain) << std::hex << c.methodId;
    const MethodCoder created = Create(c.methodId);
    // Twice through the same coder: every Code restarts the position and state.
    for (int pass = 0; pass < 2; ++pass) {
      const CoderRun run = RunFiltered(created.coder.get(), filtered);
      EXPECT_EQ(run.result, kOk) << std::hex << c.methodId;
      EXPECT_EQ(run.output, plain) << std::hex << c.methodId << " pass " << pass;
    }
  }
}

// ARM64 and RISC-V take the stream's start address as an optional 4-byte
// property; the address must suit the instruction alignment.
TEST(BranchFilterCoders, StartOffsetPropertyMovesTheStreamAndIsChecked) {
  const Bytes plain = MakeCodeLike(CodeKind::kArm64, 20000, 77);
  const Bytes filtered = FilterWithLiblzma(plain, LZMA_FILTER_ARM64, 1, 0x123000);
  const MethodCoder created = Create(0x0A);
  CMyComPtr<ICompressSetDecoderProperties2> props;
  ASSERT_EQ(created.coder.QueryInterface(props), kOk);
  const uint8_t start[] = {0x00, 0x30, 0x12, 0x00};
  ASSERT_EQ(props->SetDecoderProperties2(start, 4), kOk);
  EXPECT_EQ(RunFiltered(created.coder.get(), filtered).output, plain);
  // No property: the stream starts at 0 again.
  ASSERT_EQ(props->SetDecoderProperties2(nullptr, 0), kOk);
  EXPECT_EQ(RunFiltered(created.coder.get(), FilterWithLiblzma(plain, LZMA_FILTER_ARM64)).output, plain);

  const uint8_t unaligned[] = {0x02, 0, 0, 0};
  EXPECT_EQ(props->SetDecoderProperties2(unaligned, 4), kNotImpl);
  EXPECT_EQ(props->SetDecoderProperties2(start, 3), kNotImpl);
  const MethodCoder riscv = Create(0x0B);
  CMyComPtr<ICompressSetDecoderProperties2> riscvProps;
  ASSERT_EQ(riscv.coder.QueryInterface(riscvProps), kOk);
  EXPECT_EQ(riscvProps->SetDecoderProperties2(unaligned, 4), kOk);
  const uint8_t odd[] = {0x01, 0, 0, 0};
  EXPECT_EQ(riscvProps->SetDecoderProperties2(odd, 4), kNotImpl);
}

TEST(BranchFilterCoders, X86FilterNeedsFiveBytes) {
  auto filter = MakeObject<NCompress::NBcj::CCoder>();
  filter->Init();
  uint8_t four[4] = {0xE8, 0, 0, 0};
  EXPECT_EQ(filter->Filter(four, 4), 0u);
  uint8_t call[5] = {0xE8, 0, 0, 0, 0};
  EXPECT_EQ(filter->Filter(call, 5), 5u);
  // Absolute target 0 at position 0 becomes the displacement -5.
  EXPECT_EQ(Bytes(call, call + 5), (Bytes{0xE8, 0xFB, 0xFF, 0xFF, 0xFF}));
}

TEST(DeltaFilterCoder, UndoesLiblzmasDeltaAtEveryDistance) {
  const Bytes plain = PatternBytes(70001, 9);
  for (uint32_t distance : {1u, 4u, 7u, 256u}) {
    const Bytes filtered = FilterWithLiblzma(plain, LZMA_FILTER_DELTA, distance);
    const MethodCoder created = Create(0x03);
    CMyComPtr<ICompressSetDecoderProperties2> props;
    ASSERT_EQ(created.coder.QueryInterface(props), kOk);
    const uint8_t prop = static_cast<uint8_t>(distance - 1);
    ASSERT_EQ(props->SetDecoderProperties2(&prop, 1), kOk);
    const CoderRun run = RunFiltered(created.coder.get(), filtered);
    EXPECT_EQ(run.result, kOk) << distance;
    EXPECT_EQ(run.output, plain) << distance;
  }
}

TEST(DeltaFilterCoder, HistoryCarriesBetweenCallsAndRestartsAtInit) {
  auto filter = MakeObject<NCompress::NDelta::CDecoder>();
  const uint8_t zero = 0, two[2] = {0, 0};
  EXPECT_EQ(filter->SetDecoderProperties2(two, 2), kInvalidArg);
  ASSERT_EQ(filter->SetDecoderProperties2(&zero, 1), kOk);
  filter->Init();
  uint8_t data[3] = {1, 1, 1};
  EXPECT_EQ(filter->Filter(data, 3), 3u);
  EXPECT_EQ(Bytes(data, data + 3), (Bytes{1, 2, 3}));
  uint8_t more[2] = {1, 1};
  filter->Filter(more, 2);
  EXPECT_EQ(Bytes(more, more + 2), (Bytes{4, 5}));
  filter->Init();
  uint8_t again[1] = {1};
  filter->Filter(again, 1);
  EXPECT_EQ(again[0], 1);
}
