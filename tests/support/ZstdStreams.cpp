/*
 * Wraps libzstd's context interface to turn a string into one frame and a run of frames back into
 * a string. Each call creates and frees its own context, so no setting carries over between calls.
 * Compression reports failure by throwing, decompression through `ok`.
 */
#include "ZstdStreams.h"

#include <zstd.h>

#include <stdexcept>

namespace selvane::test {

std::string ZstdCompress(const std::string &data, const ZstdOptions &options) {
  ZSTD_CCtx *ctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, options.level);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, options.checksum ? 1 : 0);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_contentSizeFlag, options.contentSize ? 1 : 0);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_enableLongDistanceMatching, options.longMatching ? 1 : 0);
  if (options.windowLog) ZSTD_CCtx_setParameter(ctx, ZSTD_c_windowLog, options.windowLog);
  // The worst-case size lets either branch finish the frame in a single call, without a loop.
  std::string out(ZSTD_compressBound(data.size()), '\0');
  size_t size;
  if (options.contentSize) {
    size = ZSTD_compress2(ctx, &out[0], out.size(), data.data(), data.size());
  } else {
    // Streaming without a pledged size leaves the size out of the header.
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    ZSTD_outBuffer o{&out[0], out.size(), 0};
    // The result is the number of bytes still to be flushed: 0 means the frame is complete and its
    // length is in o.pos. Anything else becomes size_t(-1), which ZSTD_isError takes for an error.
    size = ZSTD_compressStream2(ctx, &o, &in, ZSTD_e_end);
    if (size == 0) size = o.pos;
    else size = size_t(-1);
  }
  ZSTD_freeCCtx(ctx);
  if (ZSTD_isError(size)) throw std::runtime_error("libzstd could not compress");
  out.resize(size);
  return out;
}

std::string ZstdDecompressOracle(const std::string &frames, bool *ok) {
  ZSTD_DCtx *ctx = ZSTD_createDCtx();
  // The decoder's default limit refuses frames with very large windows, which the windowLog option
  // can ask for.
  ZSTD_DCtx_setParameter(ctx, ZSTD_d_windowLogMax, 31);
  std::string out;
  std::string buf(1 << 17, '\0');
  ZSTD_inBuffer in{frames.data(), frames.size(), 0};
  size_t ret = 0;
  *ok = true;
  for (;;) {
    ZSTD_outBuffer o{&buf[0], buf.size(), 0};
    ret = ZSTD_decompressStream(ctx, &o, &in);
    if (ZSTD_isError(ret)) break;
    out.append(buf.data(), o.pos);
    if (in.pos == in.size && o.pos < buf.size()) break;
  }
  // An error, or input that ends inside a frame.
  if (ret != 0) *ok = false;
  ZSTD_freeDCtx(ctx);
  if (!*ok) out.clear();
  return out;
}

} // namespace selvane::test
