// A match whose source lies just ahead of its destination once the LZMA
// window has wrapped: with a 4 KiB window, random data followed by a repeat
// of its start from 4093 bytes back makes the copy's source 3 bytes ahead
// of the destination after the wrap. Copying that in 8-byte pieces with
// memcpy overlapped its arguments (shown by AddressSanitizer where memcpy is
// a library call, as in the clang build).
#include <gtest/gtest.h>

#include "../codecs/CoderRuns.h"
#include "LzmaStreams.h"
#include "codecs/LzmaCoder.h"

using namespace selvane;
using namespace selvane::test;

TEST(WrappedMatch, SourceJustAheadOfDestinationCopiesRight) {
  const Bytes noise = PatternBytes(4093, 7);
  std::string data(noise.begin(), noise.end());
  data += data.substr(0, 200);
  LzmaEncodeOptions options;
  options.dictSize = 4096;
  const LzmaStream s = EncodeLzma(data, options);
  auto decoder = MakeObject<NCompress::NLzma::CDecoder>();
  ASSERT_EQ(decoder->SetDecoderProperties2(reinterpret_cast<const uint8_t *>(s.props.data()), 5), kOk);
  const CoderRun run = RunCoder(decoder.get(), ToBytes(s.packed));
  EXPECT_EQ(run.result, kOk);
  EXPECT_EQ(run.output, ToBytes(data));
}
