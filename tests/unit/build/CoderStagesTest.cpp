// The encoding stages of selvane-build: LZMA2 cut into independent blocks
// (each starting with a dictionary reset, so the self-extractor can decode
// them in parallel) that liblzma decodes as one stream; 7zAES padding.
#include <gtest/gtest.h>

#include "CoderStages.h"
#include "LzmaFilterOracle.h"
#include "LzmaStreams.h"

using namespace selvane::build;

namespace {

class Collect final : public ByteStage {
public:
  void Write(const uint8_t *data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }
  void Finish() override { finished = true; }
  std::vector<uint8_t> bytes;
  bool finished = false;
};

// The number of chunks that reset the dictionary, walking the chunk headers.
size_t DictionaryResets(const std::vector<uint8_t> &lzma2) {
  size_t resets = 0, at = 0;
  while (at < lzma2.size() && lzma2[at] != 0) {
    const uint8_t control = lzma2[at];
    if (control == 1 || control >= 0xE0) ++resets;
    if (control < 0x80) {
      at += 3 + (size_t(lzma2[at + 1]) << 8 | lzma2[at + 2]) + 1;
    } else {
      const size_t packed = (size_t(lzma2[at + 3]) << 8 | lzma2[at + 4]) + 1;
      at += 5 + ((control >> 5) >= 6 ? 1 : 0) + packed;
    }
  }
  EXPECT_EQ(at + 1, lzma2.size()) << "one end byte closes the joined stream";
  return resets;
}

TEST(Lzma2BlockStage, JoinsIndependentBlocksIntoOneStream) {
  const std::string data = selvane::test::MixedData(300000, 5);
  for (unsigned threads : {1u, 2u, 3u}) {
    Collect sink;
    LzmaSettings settings;
    settings.level = 3;
    settings.dictSize = 1u << 16;
    Lzma2BlockStage stage(sink, settings, 1u << 16, threads);
    // Pieces that straddle the block ends.
    for (size_t at = 0; at < data.size(); at += 7001)
      stage.Write(reinterpret_cast<const uint8_t *>(data.data() + at), std::min<size_t>(7001, data.size() - at));
    stage.Finish();
    EXPECT_TRUE(sink.finished);
    EXPECT_EQ(stage.Coder().unpackSize, data.size());
    EXPECT_EQ(DictionaryResets(sink.bytes), 5u) << "one per 64 KiB block";
    const std::vector<uint8_t> decoded = selvane::test::DecodeRawLzma2(sink.bytes);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), data) << threads << " threads";
  }
}

TEST(AesStage, PadsTheLastBlockAndCountsTheUnpaddedSize) {
  Collect sink;
  const std::vector<uint8_t> key(32, 7), iv(16, 9);
  AesStage stage(sink, {0xD3}, key.data(), iv.data());
  const std::string text = "twenty-one bytes long";
  stage.Write(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  stage.Finish();
  EXPECT_EQ(sink.bytes.size(), 32u);
  EXPECT_EQ(stage.Coder().unpackSize, text.size());
  EXPECT_EQ(stage.Coder().props, std::vector<uint8_t>{0xD3});
}

} // namespace
