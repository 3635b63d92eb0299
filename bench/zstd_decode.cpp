// Zstandard decoding speed on data made at run time (~64 MiB of text-like,
// binary and incompressible pieces, packed by libzstd at levels 3 and 19):
//   zstd-decode  our decoder against libzstd's single-thread streaming
//                decoder, each writing through a 1 MiB step
// The two run alternately (A B A B ...); the line
// "RESULT zstd-decode libzstd <peer seconds> <our seconds>" gives the medians
// over both levels' streams.
#include <zstd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "LzmaStreams.h"
#include "PeerComparison.h"
#include "ZstdStreams.h"
#include "codecs/core/ZstdDecoder.h"

using namespace selvane;
using namespace selvane::core;

namespace {

size_t LibzstdDecode(ZSTD_DCtx *ctx, const std::string &packed, std::vector<char> &buf) {
  ZSTD_DCtx_reset(ctx, ZSTD_reset_session_only);
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  size_t total = 0;
  for (;;) {
    ZSTD_outBuffer out{buf.data(), buf.size(), 0};
    const size_t ret = ZSTD_decompressStream(ctx, &out, &in);
    total += out.pos;
    if (ZSTD_isError(ret) || (ret == 0 && in.pos == in.size)) break;
  }
  return total;
}

size_t OurDecode(ZstdDecoder &dec, const std::string &packed) {
  test::StringByteSource src(packed);
  test::StringByteSink sink(false);
  return dec.Decode(&src, &sink, ZstdDecoder::kNoLimit, nullptr) == kStatusOk ? sink.written : 0;
}

} // namespace

int main() {
  const size_t kSize = size_t(64) << 20;
  const std::string data = test::MixedData(kSize, 1);
  const std::string streams[] = {test::ZstdCompress(data, {3}), test::ZstdCompress(data.substr(0, kSize / 4), {19})};
  ZSTD_DCtx *ctx = ZSTD_createDCtx();
  std::vector<char> buf(1u << 20);
  ZstdDecoder dec;
  const size_t expected[] = {kSize, kSize / 4};
  bool ok = true;
  bench::Compare(
      "zstd-decode", "libzstd",
      [&] {
        for (int s = 0; s < 2; s++) ok = LibzstdDecode(ctx, streams[s], buf) == expected[s] && ok;
      },
      [&] {
        for (int s = 0; s < 2; s++) ok = OurDecode(dec, streams[s]) == expected[s] && ok;
      });
  ZSTD_freeDCtx(ctx);
  if (!ok) {
    std::printf("zstd-decode: FAILED (wrong output size)\n");
    return 1;
  }
  return 0;
}
