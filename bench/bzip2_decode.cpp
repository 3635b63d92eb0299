// BZip2 decoding speed against libbz2, on ~24 MiB of mixed text-like,
// structured and incompressible data packed by libbz2 at level 9 (27
// blocks of 900 kB):
//   bzip2-decode  our decoder with two threads (the entropy stage on the
//                 caller's thread, blocks finishing on workers) against
//                 libbz2's decoder, which has one
// Both decode through a 1 MiB output buffer, as a stream coder would.
#include <bzlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BZip2Streams.h"
#include "CoreByteStreams.h"
#include "LzmaStreams.h"
#include "PeerComparison.h"
#include "codecs/core/BZip2Decoder.h"

using namespace selvane;

namespace {

size_t Libbz2Decode(const std::string &packed, std::vector<char> &buf) {
  bz_stream strm{};
  if (BZ2_bzDecompressInit(&strm, 0, 0) != BZ_OK) return 0;
  strm.next_in = const_cast<char *>(packed.data());
  strm.avail_in = unsigned(packed.size());
  size_t total = 0;
  int ret;
  do {
    strm.next_out = buf.data();
    strm.avail_out = unsigned(buf.size());
    ret = BZ2_bzDecompress(&strm);
    total += buf.size() - strm.avail_out;
  } while (ret == BZ_OK);
  BZ2_bzDecompressEnd(&strm);
  return ret == BZ_STREAM_END ? total : 0;
}

uint64_t OurDecode(const std::string &packed, core::BZip2Decoder &dec, uint32_t threads) {
  test::StringByteSource in(packed);
  test::StringByteSink out(false);
  core::BZip2DecodeOptions options;
  options.numThreads = threads;
  const core::BZip2DecodeResult r = dec.Decode(&in, &out, nullptr, options);
  return r.status == core::kStatusOk ? out.written : 0;
}

} // namespace

int main() {
  const std::string data = test::MixedData(size_t(24) << 20, 77);
  const std::string packed = test::EncodeBZip2(data, 9);
  std::vector<char> buf(size_t(1) << 20);
  core::BZip2Decoder dec;
  bool ok = true;
  bench::Compare(
      "bzip2-decode", "libbz2", [&] { ok = Libbz2Decode(packed, buf) == data.size() && ok; },
      [&] { ok = OurDecode(packed, dec, 2) == data.size() && ok; });
  if (!ok) {
    std::printf("bzip2-decode: FAILED (wrong output size)\n");
    return 1;
  }
  return 0;
}
