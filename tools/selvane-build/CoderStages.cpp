// The coder stages (see the header).
#include "CoderStages.h"

#include "codecs/core/BranchConverters.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::build {

void X86BranchStage::Encode(const uint8_t *data, size_t size) {
  pending_.insert(pending_.end(), data, data + size);
  // Converts in place and returns how many bytes are final. The rest stays in pending_ for the
  // next call, so position_ moves on by done, not by size, to match pending_'s first byte.
  const size_t done = core::EncodeBranchX86(pending_.data(), pending_.size(), position_, &state_);
  next_.Write(pending_.data(), done);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(done));
  position_ += static_cast<uint32_t>(done);
}

void X86BranchStage::Finish() {
  next_.Write(pending_.data(), pending_.size());  // the tail stays as it is, as decoders expect
  pending_.clear();
  next_.Finish();
}

// Both callbacks capture this, so the stage must not move. settings_ is declared before pool_ and
// therefore set before a block can be encoded.
Lzma2BlockStage::Lzma2BlockStage(ByteStage &next, const LzmaSettings &settings, uint64_t blockSize, unsigned threads)
    : CoderStage(next), settings_(settings), blockSize_(static_cast<size_t>(blockSize)),
      pool_(
          threads,
          [this](const std::string &block, uint64_t position) {
            return EncodeLzma2Block(reinterpret_cast<const uint8_t *>(block.data()), block.size(), position, settings_);
          },
          // Every block is a whole stream; all but the last lose their end byte.
          [this](const std::string &encoded) { next_.Write(reinterpret_cast<const uint8_t *>(encoded.data()), encoded.size() - 1); }) {}

SzCoder Lzma2BlockStage::Coder() const {
  return {method::kLzma2, {Lzma2DictionaryProperty(settings_.dictSize)}, 1, taken_};
}

// Needs a non-zero block size, or the loop would never advance; SpecForFolder replaces 0 with the
// default. Blocks are cut by count alone, wherever the callers' writes begin or end.
void Lzma2BlockStage::Encode(const uint8_t *data, size_t size) {
  while (size > 0) {
    const size_t part = std::min(size, blockSize_ - block_.size());
    block_.append(reinterpret_cast<const char *>(data), part);
    data += part;
    size -= part;
    if (block_.size() == blockSize_) {
      pool_.Submit(std::move(block_), blockPosition_);
      blockPosition_ += blockSize_;
      // A moved-from string has no certain content, so the next block starts from a new one.
      block_ = std::string();
      block_.reserve(blockSize_);
    }
  }
}

void Lzma2BlockStage::Finish() {
  if (!block_.empty()) pool_.Submit(std::move(block_), blockPosition_);
  pool_.Finish();
  // The pool's callback cuts the end byte from each block, the last included, so this one closes
  // the joined stream. Empty input yields just this byte.
  const uint8_t end = 0;
  next_.Write(&end, 1);
  next_.Finish();
}

void LzmaStage::Encode(const uint8_t *data, size_t size) {
  encoder_.Encode(data, size, out_);
  Pass(out_);
  out_.clear();
}

void LzmaStage::Finish() {
  encoder_.Finish(out_);
  Pass(out_);
  next_.Finish();
}

SzCoder PpmdStage::Coder() const {
  // The order in one byte, then the memory size in little-endian: order 6 with 16 MiB gives 06 00
  // 00 00 01.
  std::vector<uint8_t> props(5);
  props[0] = static_cast<uint8_t>(order_);
  core::StoreLe32(&props[1], memorySize_);
  return {method::kPpmd, props, 1, taken_};
}

void PpmdStage::Encode(const uint8_t *data, size_t size) {
  encoder_.Encode(data, size, out_);
  Pass(out_);
  out_.clear();
}

void PpmdStage::Finish() {
  encoder_.Finish(false, out_);
  Pass(out_);
  next_.Finish();
}

AesStage::AesStage(ByteStage &next, const std::vector<uint8_t> &properties, const uint8_t *key, const uint8_t *iv)
    : CoderStage(next), properties_(properties) {
  cipher_.SetKey(key, 32);
  cipher_.SetIv(iv);
}

void AesStage::Encode(const uint8_t *data, size_t size) {
  pending_.insert(pending_.end(), data, data + size);
  // CBC works on whole 16-byte blocks, so after 20 bytes 16 go on and 4 wait in pending_.
  const size_t done = cipher_.Encrypt(pending_.data(), pending_.size());
  next_.Write(pending_.data(), done);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(done));
}

void AesStage::Finish() {
  // Rounds up to whole blocks: 4 waiting bytes become 16, none stay none. taken_ was counted in
  // Write, so the padding is not part of the unpack size.
  pending_.resize((pending_.size() + core::kAesBlockSize - 1) / core::kAesBlockSize * core::kAesBlockSize, 0);
  cipher_.Encrypt(pending_.data(), pending_.size());
  next_.Write(pending_.data(), pending_.size());
  pending_.clear();
  next_.Finish();
}

} // namespace selvane::build
