// LZMA and LZMA2 encoding on liblzma (see the header).
#include "LzmaEncoding.h"

#include <lzma.h>

#include <stdexcept>

namespace selvane::build {
namespace {

lzma_options_lzma Options(const LzmaSettings &settings) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, settings.level)) throw std::runtime_error("no LZMA preset for this level");
  if (settings.dictSize != 0) options.dict_size = settings.dictSize;
  return options;
}

// The filter chain: the optional chained branch filter, then the compressor.
struct Chain {
  lzma_options_bcj branch{};
  lzma_filter filters[3];

  Chain(lzma_vli compressor, lzma_options_lzma *options, ChainedFilter filter, uint64_t position) {
    size_t n = 0;
    if (filter == ChainedFilter::kArm64) {
      branch.start_offset = static_cast<uint32_t>(position);
      filters[n++] = {LZMA_FILTER_ARM64, &branch};
    }
    filters[n++] = {compressor, options};
    filters[n] = {LZMA_VLI_UNKNOWN, nullptr};
  }
};

void Check(lzma_ret ret, const char *what) {
  if (ret == LZMA_MEM_ERROR) throw std::bad_alloc();
  if (ret != LZMA_OK && ret != LZMA_STREAM_END) throw std::runtime_error(what);
}

} // namespace

bool LzmaEncodingAvailable() { return true; }

uint32_t LevelDictionarySize(unsigned level) {
  LzmaSettings settings;
  settings.level = level;
  return Options(settings).dict_size;
}

std::string EncodeLzma2Block(const uint8_t *data, size_t size, uint64_t position, const LzmaSettings &settings) {
  lzma_options_lzma options = Options(settings);
  Chain chain(LZMA_FILTER_LZMA2, &options, settings.filter, position);
  // Incompressible input is stored in chunks of 64 KiB with a 3-byte header.
  std::string out(size + size / 16384 * 3 + 4096, '\0');
  size_t written = 0;
  Check(lzma_raw_buffer_encode(chain.filters, nullptr, data, size, reinterpret_cast<uint8_t *>(&out[0]), &written,
                               out.size()),
        "LZMA2 encoding failed");
  out.resize(written);
  return out;
}

struct LzmaStreamEncoder::State {
  lzma_options_lzma options;
  lzma_stream stream = LZMA_STREAM_INIT;
  ~State() { lzma_end(&stream); }

  void Run(const uint8_t *data, size_t size, lzma_action action, std::string &out) {
    stream.next_in = data;
    stream.avail_in = size;
    uint8_t buffer[1 << 16];
    for (;;) {
      stream.next_out = buffer;
      stream.avail_out = sizeof(buffer);
      const lzma_ret ret = lzma_code(&stream, action);
      Check(ret, "LZMA encoding failed");
      out.append(reinterpret_cast<const char *>(buffer), sizeof(buffer) - stream.avail_out);
      if (ret == LZMA_STREAM_END || (action == LZMA_RUN && stream.avail_in == 0 && stream.avail_out != 0)) return;
    }
  }
};

LzmaStreamEncoder::LzmaStreamEncoder(const LzmaSettings &settings) : state_(std::make_unique<State>()) {
  state_->options = Options(settings);
  state_->options.ext_flags = 0;  // no end marker
  Chain chain(LZMA_FILTER_LZMA1EXT, &state_->options, settings.filter, 0);
  Check(lzma_raw_encoder(&state_->stream, chain.filters), "LZMA encoder set-up failed");
}

LzmaStreamEncoder::~LzmaStreamEncoder() = default;

std::vector<uint8_t> LzmaStreamEncoder::Properties() const {
  const lzma_options_lzma &o = state_->options;
  std::vector<uint8_t> props{static_cast<uint8_t>((o.pb * 5 + o.lp) * 9 + o.lc)};
  for (int i = 0; i < 4; i++) props.push_back(static_cast<uint8_t>(o.dict_size >> (8 * i)));
  return props;
}

void LzmaStreamEncoder::Encode(const uint8_t *data, size_t size, std::string &out) {
  state_->Run(data, size, LZMA_RUN, out);
}

void LzmaStreamEncoder::Finish(std::string &out) { state_->Run(nullptr, 0, LZMA_FINISH, out); }

} // namespace selvane::build
