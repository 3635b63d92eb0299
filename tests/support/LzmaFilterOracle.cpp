// liblzma filter oracle: encode with [filter, LZMA2], then decode with
// [LZMA2] alone, which leaves the filter's output.
#include "LzmaFilterOracle.h"

#include <lzma.h>

#include <stdexcept>
#include <string>

namespace selvane::test {
namespace {

// Runs one raw coding pass over the whole input, in either direction, and throws unless liblzma
// reports the end of the stream.
std::vector<uint8_t> RunRaw(const lzma_filter *filters, bool encode, const std::vector<uint8_t> &in) {
  lzma_stream strm = LZMA_STREAM_INIT;
  const lzma_ret init = encode ? lzma_raw_encoder(&strm, filters) : lzma_raw_decoder(&strm, filters);
  if (init != LZMA_OK) throw std::runtime_error("liblzma raw coder init failed: " + std::to_string(init));
  // Half as much again is a first guess. The constant 4096 keeps the buffer from being empty for
  // empty input, where doubling a size of 0 would never make room.
  std::vector<uint8_t> out(in.size() + in.size() / 2 + 4096);
  strm.next_in = in.data();
  strm.avail_in = in.size();
  lzma_ret ret = LZMA_OK;
  do {
    // Resizing may move the buffer, so the output pointer is worked out anew from total_out on
    // every pass. Truncated input does not loop forever: liblzma returns an error once it can make
    // no more progress.
    if (strm.total_out == out.size()) out.resize(out.size() * 2);
    strm.next_out = out.data() + strm.total_out;
    strm.avail_out = out.size() - strm.total_out;
    ret = lzma_code(&strm, LZMA_FINISH);
  } while (ret == LZMA_OK);
  out.resize(strm.total_out);
  // The coder is released before the result is checked, so the throw below does not leak it.
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("liblzma raw coding failed: " + std::to_string(ret));
  return out;
}

} // namespace

std::vector<uint8_t> FilterWithLiblzma(const std::vector<uint8_t> &plain, uint64_t filterId,
                                       uint32_t deltaDistance, uint32_t startOffset) {
  lzma_options_lzma lzma2{};
  // lzma_lzma_preset returns true on failure.
  if (lzma_lzma_preset(&lzma2, 1)) throw std::runtime_error("liblzma preset failed");
  lzma_options_delta delta{};
  delta.type = LZMA_DELTA_TYPE_BYTE;
  delta.dist = deltaDistance;
  lzma_options_bcj bcj{};
  bcj.start_offset = startOffset;
  // liblzma reads the options through an untyped pointer, so the structure must fit the filter:
  // the delta one for the delta filter, the branch one for every other id.
  void *const options = filterId == LZMA_FILTER_DELTA ? static_cast<void *>(&delta) : &bcj;
  const lzma_filter both[] = {{filterId, options},
                              {LZMA_FILTER_LZMA2, &lzma2},
                              {LZMA_VLI_UNKNOWN, nullptr}};
  // Uses the same LZMA2 options as the encoder, so the decoder's dictionary is as large as the one
  // the stream was made with.
  const lzma_filter lzmaOnly[] = {{LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
  return RunRaw(lzmaOnly, false, RunRaw(both, true, plain));
}

// A raw stream does not carry its dictionary size, so 64 MiB is assumed; a stream with matches
// reaching further back ends in RunRaw's exception.
std::vector<uint8_t> DecodeRawLzma2(const std::vector<uint8_t> &packed) {
  lzma_options_lzma lzma2{};
  lzma2.dict_size = 1u << 26;  // the decoder only needs it at least as large as the encoder's
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
  return RunRaw(filters, false, packed);
}

} // namespace selvane::test
