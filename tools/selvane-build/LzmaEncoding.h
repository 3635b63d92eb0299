// LZMA and LZMA2 encoding for 7z folders, on liblzma's raw encoders: LZMA2
// as independent blocks (each a complete stream starting with a dictionary
// reset, so a multi-threaded decoder can split the folder at block starts),
// LZMA as one stream without end marker (the folder's unpack size ends it).
// Builds without liblzma link the refusing twin of the .cpp instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace selvane::build {

// A branch filter that liblzma runs in front of the compressor, for filters
// that convert every instruction on its own (no state across blocks), so a
// block's conversion only needs its position in the folder.
enum class ChainedFilter { kNone, kArm64 };

struct LzmaSettings {
  unsigned level = 6;      // 1..9, liblzma's presets
  uint32_t dictSize = 0;   // 0: the level's dictionary
  ChainedFilter filter = ChainedFilter::kNone;
};

// False when this build has no LZMA encoder.
bool LzmaEncodingAvailable();
// The dictionary size of a level.
uint32_t LevelDictionarySize(unsigned level);
// The one property byte of an LZMA2 coder: the smallest dictionary of the
// form (2 | p & 1) << (p / 2 + 11) that holds `dictSize`.
inline uint8_t Lzma2DictionaryProperty(uint32_t dictSize) {
  uint8_t p = 0;
  while (p < 40 && (uint64_t(2 | (p & 1)) << (p / 2 + 11)) < dictSize) p++;
  return p;
}

// One LZMA2 stream of `size` bytes that sit at `position` in the folder,
// closed with its end byte.
std::string EncodeLzma2Block(const uint8_t *data, size_t size, uint64_t position, const LzmaSettings &settings);

// An LZMA stream encoded piece by piece.
class LzmaStreamEncoder {
public:
  explicit LzmaStreamEncoder(const LzmaSettings &settings);
  ~LzmaStreamEncoder();
  // The five coder property bytes.
  std::vector<uint8_t> Properties() const;
  void Encode(const uint8_t *data, size_t size, std::string &out);
  void Finish(std::string &out);

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace selvane::build
