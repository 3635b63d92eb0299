// Raw LZMA/LZMA2 encoding through liblzma.
#include "LzmaStreams.h"

#include <lzma.h>

#include <stdexcept>

namespace selvane::test {

namespace {

std::string RunRawEncoder(const lzma_filter *filters, const std::string &data) {
  lzma_stream strm = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&strm, filters) != LZMA_OK) throw std::runtime_error("lzma_raw_encoder failed");
  std::string out(data.size() + data.size() / 2 + 1024, '\0');
  strm.next_in = reinterpret_cast<const uint8_t *>(data.data());
  strm.avail_in = data.size();
  strm.next_out = reinterpret_cast<uint8_t *>(&out[0]);
  strm.avail_out = out.size();
  const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
  const size_t written = out.size() - strm.avail_out;
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("raw LZMA encoding failed");
  out.resize(written);
  return out;
}

lzma_options_lzma Options(uint32_t dictSize) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  opt.dict_size = dictSize;
  return opt;
}

} // namespace

EncodedStream EncodeRawLzma(const std::string &data, bool endMarker, uint32_t dictSize) {
  lzma_options_lzma opt = Options(dictSize);
  opt.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  EncodedStream result;
  result.packed = RunRawEncoder(filters, data);
  result.props = {static_cast<uint8_t>((opt.pb * 5 + opt.lp) * 9 + opt.lc)};
  for (int i = 0; i < 4; i++) result.props.push_back(static_cast<uint8_t>(dictSize >> (8 * i)));
  return result;
}

EncodedStream EncodeRawLzma2(const std::string &data, uint32_t dictSize) {
  lzma_options_lzma opt = Options(dictSize);
  lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
  EncodedStream result;
  result.packed = RunRawEncoder(filters, data);
  // The smallest property p whose dictionary (2 | p&1) << (p/2 + 11) holds dictSize.
  uint8_t p = 0;
  while (p < 40 && (uint64_t(2 | (p & 1)) << (p / 2 + 11)) < dictSize) p++;
  result.props = {p};
  return result;
}

} // namespace selvane::test
