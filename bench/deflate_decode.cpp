// Deflate decoding speed of the codec core against zlib's inflate, one
// thread each, on ~48 MiB of text-like, executable-like and incompressible
// pieces packed by zlib at its default level.
//   deflate-decode   our Deflate against zlib, both writing through a 1 MiB
//                    output buffer as a stream coder does
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "DeflateStreams.h"
#include "LzmaStreams.h"
#include "PeerComparison.h"
#include "codecs/core/DeflateDecoder.h"

using namespace selvane;
using namespace selvane::core;

namespace {

size_t ZlibInflate(const std::string &packed, std::vector<uint8_t> &out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  size_t total = 0;
  int ret = Z_OK;
  while (ret == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    ret = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
  }
  inflateEnd(&z);
  return ret == Z_STREAM_END ? total : 0;
}

} // namespace

int main() {
  const size_t kSize = size_t(48) << 20;
  const std::string data = test::MixedData(kSize, 1);
  const std::string packed = test::DeflateWithZlib(data);
  std::vector<uint8_t> buf(1u << 20);
  DeflateDecoder dec(DeflateVariant::kDeflate);
  bool ok = !packed.empty();
  bench::Compare(
      "deflate-decode", "zlib", [&] { ok = ZlibInflate(packed, buf) == kSize && ok; },
      [&] {
        test::StringByteSource src(packed);
        test::StringByteSink sink(false);
        ok = dec.Decode(&src, &sink, DeflateLimits{}, nullptr) == kStatusOk && sink.written == kSize && ok;
      });
  if (!ok) {
    std::printf("deflate-decode: FAILED (wrong output)\n");
    return 1;
  }
  return 0;
}
