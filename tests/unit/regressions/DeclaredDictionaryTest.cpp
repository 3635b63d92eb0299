// A stream that declares a huge dictionary but produces a tiny output must
// cost about what its output can need: each decoder decodes a 1 KiB folder
// that declares a 3 or 4 GiB dictionary inside a child whose address space
// may only grow by 256 MiB. (PPMd's model is as large as declared; its clean
// refusal when that cannot be had is tested with the PPMd coder.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "../codecs/CoderRuns.h"
#include "LzmaStreams.h"
#include "codecs/Lzma2Coder.h"
#include "codecs/LzmaCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

const std::string &Plain() {
  static const std::string data = MixedData(1024, 21);
  return data;
}

// Exits 0 when `decode` gives back the plain data with the address space
// capped at what is mapped now plus 256 MiB.
void DecodeUnderAddressCap(const std::function<CoderRun()> &decode) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  const rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  const CoderRun run = decode();
  _exit(run.result == kOk && run.output == ToBytes(Plain()) ? 0 : 1);
}

CoderRun Refused() {
  CoderRun run;
  run.result = kFail;
  return run;
}

CoderRun DecodeLzma() {
  EncodedStream s = EncodeRawLzma(Plain());
  for (int i = 1; i < 5; ++i) s.props[i] = 0xFF;  // a 4 GiB dictionary
  auto decoder = MakeObject<NCompress::NLzma::CDecoder>();
  decoder->SetFinishMode(1);
  if (decoder->SetDecoderProperties2(s.props.data(), 5) != kOk) return Refused();
  const uint64_t outSize = Plain().size();
  RunOptions o;
  o.outSize = &outSize;
  return RunCoder(decoder.get(), ToBytes(s.packed), o);
}

// Two independent blocks, so that with threads the first goes to a worker.
CoderRun DecodeLzma2(uint8_t prop, uint32_t threads) {
  const std::string half = Plain().substr(0, Plain().size() / 2);
  const std::string packed = JoinLzma2Blocks({EncodeLzma2(half), EncodeLzma2(Plain().substr(half.size()))});
  auto decoder = MakeObject<NCompress::NLzma2::CDecoder>();
  decoder->SetFinishMode(1);
  decoder->SetCoderThreads(threads);
  decoder->SetMemLimit(UINT64_MAX / 2);  // memory planning alone would not stop it
  if (decoder->SetDecoderProperties2(&prop, 1) != kOk) return Refused();
  const uint64_t outSize = Plain().size();
  RunOptions o;
  o.outSize = &outSize;
  return RunCoder(decoder.get(), ToBytes(packed), o);
}

} // namespace

TEST(DeclaredDictionaryDeathTest, TinyOutputCostsLittle) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DecodeUnderAddressCap(DecodeLzma), ::testing::ExitedWithCode(0), "") << "LZMA";
  EXPECT_EXIT(DecodeUnderAddressCap([] { return DecodeLzma2(40, 1); }), ::testing::ExitedWithCode(0), "")
      << "LZMA2, 4 GiB";
  EXPECT_EXIT(DecodeUnderAddressCap([] { return DecodeLzma2(39, 2); }), ::testing::ExitedWithCode(0), "")
      << "LZMA2, 3 GiB, two threads";
}
