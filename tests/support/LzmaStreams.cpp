// Test stream makers on liblzma.
#include "LzmaStreams.h"

#include <lzma.h>

#include <random>
#include <stdexcept>

namespace selvane::test {
namespace {

// Encodes in a single lzma_code call, so the output buffer must hold the whole result: 8000 input
// bytes get 8000 + 1000 + 4096 = 13096. If the result did not fit, the call would return LZMA_OK
// instead of LZMA_STREAM_END and the function would throw.
std::string RunEncoder(const lzma_filter *filters, const std::string &data) {
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&strm, filters) != LZMA_OK) throw std::runtime_error("lzma_raw_encoder");
  std::string out(data.size() + data.size() / 8 + 4096, '\0');
  strm.next_in = reinterpret_cast<const uint8_t *>(data.data());
  strm.avail_in = data.size();
  strm.next_out = reinterpret_cast<uint8_t *>(&out[0]);
  strm.avail_out = out.size();
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  const size_t written = out.size() - strm.avail_out;
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma_code");
  out.resize(written);
  return out;
}

} // namespace

LzmaStream EncodeLzma(const std::string &data, const LzmaEncodeOptions &o) {
  lzma_options_lzma opt;
  // The preset fills the whole structure, so it has to come before the single fields that the
  // caller's options replace.
  lzma_lzma_preset(&opt, o.preset);
  opt.lc = o.lc;
  opt.lp = o.lp;
  opt.pb = o.pb;
  opt.dict_size = o.dictSize;
  opt.ext_flags = o.endMark ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  // All ones means an unknown size, which goes with an end marker; otherwise the encoder is told
  // the exact length. The value is handed over as two 32-bit halves.
  const uint64_t size = o.endMark ? UINT64_MAX : data.size();
  opt.ext_size_low = uint32_t(size);
  opt.ext_size_high = uint32_t(size >> 32);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  LzmaStream s;
  s.packed = RunEncoder(filters, data);
  // Packs the three parameters into one byte: the defaults lc 3, lp 0 and pb 2 give (2 * 5 + 0) *
  // 9 + 3 = 93, or 0x5D. The dictionary size follows in little-endian order, so 1 << 20 makes the
  // properties 5D 00 00 10 00.
  const unsigned d = (o.pb * 5 + o.lp) * 9 + o.lc;
  s.props = std::string(1, char(d));
  for (int i = 0; i < 4; i++) s.props += char(o.dictSize >> (8 * i));
  return s;
}

std::string EncodeLzma2(const std::string &data, uint32_t dictSize, uint32_t preset) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, preset);
  opt.dict_size = dictSize;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  return RunEncoder(filters, data);
}

EncodedStream EncodeRawLzma(const std::string &data, bool endMarker, uint32_t dictSize) {
  LzmaEncodeOptions options;
  options.endMark = endMarker;
  options.dictSize = dictSize;
  const LzmaStream s = EncodeLzma(data, options);
  return EncodedStream{std::vector<uint8_t>(s.props.begin(), s.props.end()), s.packed};
}

// For a dictSize of 1 << 20, p = 15 gives 3 << 18 = 786432, which is too small, and p = 16 gives 2
// << 19 = 1048576, which fits, so the property is 16. The 64-bit arithmetic matters at the top,
// where p = 40 stands for 2 << 31, one more than 32 bits can hold.
EncodedStream EncodeRawLzma2(const std::string &data, uint32_t dictSize, uint32_t preset) {
  // The smallest property p whose dictionary (2 | p&1) << (p/2 + 11) holds dictSize.
  uint8_t p = 0;
  while (p < 40 && (uint64_t(2 | (p & 1)) << (p / 2 + 11)) < dictSize) p++;
  return EncodedStream{{p}, EncodeLzma2(data, dictSize, preset)};
}

// A 0 byte between two streams would end decoding there, so every stream but the last loses it.
// Each element must be a complete stream, because the last byte is dropped without a look at its
// value.
std::string JoinLzma2Blocks(const std::vector<std::string> &streams) {
  std::string out;
  for (size_t i = 0; i < streams.size(); i++) {
    out += streams[i];
    if (i + 1 < streams.size()) out.pop_back();  // the end byte
  }
  return out;
}

// Appends runs until the size is reached, then cuts the excess. Of eight equally likely kinds,
// five give words, two give records and one gives random bytes. The run length counts words in the
// first case, so text takes an even larger share of the bytes. The standard fixes the output of
// mt19937, so a seed gives the same data everywhere, as long as the number and order of the draws
// stay the same.
std::string MixedData(size_t size, uint32_t seed) {
  static const char *const kWords[] = {"the ",     "archive ", "decoder ", "window ", "of ",
                                       "stream ",  "and ",     "install ", "folder ", "data\n",
                                       "program ", "header ",  "value = ", "0x1F, ",  "return "};
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size + 64);
  while (out.size() < size) {
    const uint32_t kind = rng() % 8;
    const size_t run = 256 + rng() % 4096;
    if (kind < 5) {
      for (size_t n = 0; n < run; n++) out += kWords[rng() % 15];
    } else if (kind < 7) {
      // Instruction-like records: opcodes with slowly changing operands.
      uint32_t addr = rng();
      // Each record takes 7 bytes: an opcode, a four-byte little-endian operand, a small value and
      // a zero.
      for (size_t n = 0; n < run / 8; n++) {
        const uint8_t op[] = {0xE8, 0x8B, 0x89, 0x48, 0x0F, 0xC3};
        out += char(op[rng() % 6]);
        addr += rng() % 64;
        for (int b = 0; b < 4; b++) out += char(addr >> (8 * b));
        out += char(rng() % 4);
        out += "\0\0"[rng() % 2];
      }
    } else {
      for (size_t n = 0; n < run; n++) out += char(rng());
    }
  }
  out.resize(size);
  return out;
}

} // namespace selvane::test
