// Decoding speed of the codec core, on data made at run time: ~64 MiB of
// text-like, executable-like and incompressible pieces.
//   lzma-decode      our LZMA against liblzma, one thread each
//   lzma2-mt-decode  our LZMA2 on a stream of independent blocks, two threads
//                    against one
// Each pair runs alternately (A B A B ...) and one line per case gives the
// medians: "RESULT <case> <peer> <peer seconds> <our seconds>".
#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "Lzma2Blocks.h"
#include "PeerComparison.h"
#include "codecs/core/Lzma2MtDecoder.h"
#include "codecs/core/LzmaDecoder.h"

using namespace selvane;
using namespace selvane::core;
using selvane::bench::Compare;

namespace {

// The fixed seed gives every run the same bytes. Of ten draws, on average six add words, three add
// code-like records and one adds random bytes.
std::string MakeData(size_t size) {
  static const char *const kWords[] = {"the ", "archive ", "decoder ", "window ", "of ", "stream ",
                                       "and ", "install ", "folder ", "data\n", "program ", "header ",
                                       "value = ", "0x1F, ", "return ", "size ", "{\n", "}\n"};
  std::mt19937 rng(1);
  std::string out;
  out.reserve(size + 8192);
  while (out.size() < size) {
    const uint32_t kind = rng() % 10;
    const size_t run = 4096 + rng() % 65536;
    if (kind < 6) {
      for (size_t n = 0; out.size() < size && n < run / 5; n++) out += kWords[rng() % 18];
    } else if (kind < 9) {
      uint32_t addr = rng();
      // A record is an opcode, a 4-byte little-endian address and three more bytes, 8 in all, so
      // run / 8 records fill about run bytes.
      for (size_t n = 0; n < run / 8; n++) {
        static const uint8_t kOps[] = {0xE8, 0x8B, 0x89, 0x48, 0x0F, 0xC3, 0x55, 0x5D};
        out += char(kOps[rng() % 8]);
        addr += rng() % 256;
        for (int b = 0; b < 4; b++) out += char(addr >> (8 * b));
        out += char(rng() % 8);
        out += char(0);
        out += char(rng() % 3 == 0 ? rng() : 0);
      }
    } else {
      for (size_t n = 0; n < run; n++) out += char(rng());
    }
  }
  // The last piece may run past size, and main compares decoded lengths with exactly this size.
  out.resize(size);
  return out;
}

std::string Encode(const std::string &data, lzma_vli filter, uint32_t dictSize) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  opt.dict_size = dictSize;
  const lzma_filter filters[] = {{filter, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&strm, filters) != LZMA_OK) return {};
  // One LZMA_FINISH call has to deliver the whole stream, so there is room for data that grows: 64
  // MiB gets 72 MiB plus 64 KiB. A full buffer would miss LZMA_STREAM_END and give an empty
  // result.
  std::string out(data.size() + data.size() / 8 + 65536, '\0');
  strm.next_in = reinterpret_cast<const uint8_t *>(data.data());
  strm.avail_in = data.size();
  strm.next_out = reinterpret_cast<uint8_t *>(&out[0]);
  strm.avail_out = out.size();
  const bool ok = lzma_code(&strm, LZMA_FINISH) == LZMA_STREAM_END;
  out.resize(ok ? out.size() - strm.avail_out : 0);
  lzma_end(&strm);
  return out;
}

// Decodes through a 1 MiB output buffer like a stream coder would.
size_t LiblzmaDecode(const std::string &packed, uint32_t dictSize, std::vector<uint8_t> &out) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  opt.dict_size = dictSize;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&strm, filters) != LZMA_OK) return 0;
  strm.next_in = reinterpret_cast<const uint8_t *>(packed.data());
  strm.avail_in = packed.size();
  size_t total = 0;
  for (;;) {
    strm.next_out = out.data();
    strm.avail_out = out.size();
    const lzma_ret ret = lzma_code(&strm, LZMA_RUN);
    total += out.size() - strm.avail_out;
    // The stream's end and errors both leave here, so only the total, compared by the caller,
    // tells success.
    if (ret != LZMA_OK) break;
  }
  lzma_end(&strm);
  return total;
}

// Decodes inside the decoder's own window and counts the bytes without copying them out.
size_t OurDecode(const std::string &packed, const uint8_t *props, LzmaDecoder &dec) {
  if (dec.Allocate(props, kLzmaPropsSize) != kStatusOk) return 0;
  const uint8_t *in = reinterpret_cast<const uint8_t *>(packed.data());
  size_t inPos = 0, total = 0;
  for (;;) {
    const size_t start = dec.WindowPos();
    // A step stops after 1 MiB or at the window's end: from 7.5 MiB in an 8 MiB window it yields
    // at most 0.5 MiB.
    const size_t limit = std::min(dec.WindowSize(), start + (size_t(1) << 20));
    size_t n = std::min<size_t>(packed.size() - inPos, 1u << 20);
    LzmaStatus st;
    const int res = dec.DecodeToDic(limit, in + inPos, &n, kLzmaFinishAny, &st);
    inPos += n;
    // Taken before WrapWindow, which may change the position that start is compared with.
    total += dec.WindowPos() - start;
    dec.WrapWindow();
    // The last test ends a truncated stream, where a step neither reads nor writes and the loop
    // would spin.
    if (res != kStatusOk || st == kLzmaStatusFinishedWithMark || (n == 0 && dec.WindowPos() == start)) break;
  }
  return total;
}

} // namespace

int main() {
  const size_t kSize = size_t(64) << 20;
  const uint32_t kDict = 8u << 20;
  const std::string data = MakeData(kSize);
  const std::string packed = Encode(data, LZMA_FILTER_LZMA1, kDict);
  // The raw stream carries no header, so this must match Encode's options. Preset 6 has pb 2, lp 0
  // and lc 3, packed as (2 * 5 + 0) * 9 + 3 = 93; the dictionary size follows, low byte first.
  uint8_t props[5] = {(2 * 5 + 0) * 9 + 3};
  for (int i = 0; i < 4; i++) props[1 + i] = uint8_t(kDict >> (8 * i));

  std::vector<uint8_t> buf(1u << 20);
  LzmaDecoder dec;
  // Each case puts "&& ok" after its decode, so a failed run stays recorded while later runs still
  // do their full work.
  bool ok = true;
  Compare(
      "lzma-decode", "liblzma", [&] { ok = LiblzmaDecode(packed, kDict, buf) == kSize && ok; },
      [&] { ok = OurDecode(packed, props, dec) == kSize && ok; });
  if (!ok) {
    std::printf("lzma-decode: FAILED (wrong output size)\n");
    return 1;
  }

  // Blocks of four dictionaries, as multi-threaded writers cut them.
  const uint32_t kBlockDict = 1u << 20;
  const test::EncodedStream lzma2 = bench::EncodeLzma2Blocks(data, kBlockDict, 4 * size_t(kBlockDict));
  // Each run builds a new decoder, so its setup is timed too. The isMt check fails the case if two
  // threads were asked for but the decoder worked on one, which would make the comparison
  // meaningless.
  auto run = [&](uint32_t threads) {
    Lzma2DecoderProps p;
    p.numThreads = threads;
    test::StringByteSource src(lzma2.packed);
    test::StringByteSink sink(false);
    Lzma2MtDecoder mt;
    const Lzma2DecodeResult r = mt.Decode(lzma2.props[0], p, &sink, nullptr, true, &src, nullptr);
    ok = ok && r.status == kStatusOk && sink.written == kSize && r.isMt == (threads > 1);
  };
  Compare("lzma2-mt-decode", "1-thread", [&] { run(1); }, [&] { run(2); });
  if (!ok) {
    std::printf("lzma2-mt-decode: FAILED\n");
    return 1;
  }
  return 0;
}
