// Zstandard decoding speed on data made at run time (~64 MiB of text-like,
// binary and incompressible pieces, packed by libzstd at levels 3 and 19):
//   zstd-decode  our decoder against libzstd's single-thread streaming
//                decoder, each writing through a 1 MiB step
// The two run alternately (A B A B ...); the line
// "RESULT zstd-decode libzstd <peer seconds> <our seconds>" gives the medians
// over both levels' streams.
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "LzmaStreams.h"
#include "ZstdStreams.h"
#include "codecs/core/ZstdDecoder.h"

using namespace selvane;
using namespace selvane::core;

namespace {

constexpr int kRuns = 5;

template <class F>
double Seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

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
  std::vector<double> peerTimes, ourTimes;
  bool ok = true;
  for (int i = 0; i < kRuns; i++) {
    double peer = 0, ours = 0;
    for (const std::string &packed : streams) {
      size_t expected = &packed == &streams[0] ? kSize : kSize / 4;
      peer += Seconds([&] { ok = LibzstdDecode(ctx, packed, buf) == expected && ok; });
      ours += Seconds([&] { ok = OurDecode(dec, packed) == expected && ok; });
    }
    peerTimes.push_back(peer);
    ourTimes.push_back(ours);
  }
  ZSTD_freeDCtx(ctx);
  if (!ok) {
    std::printf("zstd-decode: FAILED (wrong output size)\n");
    return 1;
  }
  std::printf("RESULT zstd-decode libzstd %.4f %.4f\n", Median(peerTimes), Median(ourTimes));
  return 0;
}
