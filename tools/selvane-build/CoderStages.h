// The encoding direction of a folder's coders as a chain of stages: bytes
// pushed into the first stage come out of the last one as the folder's
// packed stream. Each coder stage counts what it takes in, which is the
// unpack size the folder record gives its coder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LzmaEncoding.h"
#include "ParallelBlockEncoder.h"
#include "Ppmd7Encoder.h"
#include "SevenZipWriter.h"
#include "codecs/core/AesCbcEncoder.h"

namespace selvane::build {

class ByteStage {
public:
  virtual ~ByteStage() = default;
  virtual void Write(const uint8_t *data, size_t size) = 0;
  // Ends the stream: flushes everything to the next stage and ends it too.
  virtual void Finish() = 0;
};

// A stage that is one coder of the folder.
class CoderStage : public ByteStage {
public:
  explicit CoderStage(ByteStage &next) : next_(next) {}
  void Write(const uint8_t *data, size_t size) final {
    taken_ += size;
    Encode(data, size);
  }
  // The coder record: method, properties and unpack size.
  virtual SzCoder Coder() const = 0;

protected:
  virtual void Encode(const uint8_t *data, size_t size) = 0;
  void Pass(const std::string &bytes) { next_.Write(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()); }
  uint64_t taken_ = 0;
  ByteStage &next_;
};

class CopyStage final : public CoderStage {
public:
  using CoderStage::CoderStage;
  SzCoder Coder() const override { return {method::kCopy, {}, 1, taken_}; }
  void Finish() override { next_.Finish(); }

private:
  void Encode(const uint8_t *data, size_t size) override { next_.Write(data, size); }
};

// x86 BCJ: converts what it can and holds back the short tail an
// instruction may still need.
class X86BranchStage final : public CoderStage {
public:
  using CoderStage::CoderStage;
  SzCoder Coder() const override { return {method::kBcj, {}, 1, taken_}; }
  void Finish() override;

private:
  void Encode(const uint8_t *data, size_t size) override;
  std::vector<uint8_t> pending_;
  uint32_t position_ = 0;  // wraps with the stream position, as the converter expects
  uint32_t state_ = 0;
};

// LZMA2 in independent blocks of `blockSize` bytes, encoded on `threads`
// threads and joined into one stream.
class Lzma2BlockStage final : public CoderStage {
public:
  Lzma2BlockStage(ByteStage &next, const LzmaSettings &settings, uint64_t blockSize, unsigned threads);
  SzCoder Coder() const override;
  void Finish() override;

private:
  void Encode(const uint8_t *data, size_t size) override;
  LzmaSettings settings_;
  size_t blockSize_;
  std::string block_;
  uint64_t blockPosition_ = 0;
  ParallelBlockEncoder pool_;
};

class LzmaStage final : public CoderStage {
public:
  LzmaStage(ByteStage &next, const LzmaSettings &settings) : CoderStage(next), encoder_(settings) {}
  SzCoder Coder() const override { return {method::kLzma, encoder_.Properties(), 1, taken_}; }
  void Finish() override;

private:
  void Encode(const uint8_t *data, size_t size) override;
  LzmaStreamEncoder encoder_;
  std::string out_;
};

class PpmdStage final : public CoderStage {
public:
  PpmdStage(ByteStage &next, unsigned order, uint32_t memorySize)
      : CoderStage(next), order_(order), memorySize_(memorySize), encoder_(order, memorySize) {}
  SzCoder Coder() const override;
  void Finish() override;

private:
  void Encode(const uint8_t *data, size_t size) override;
  unsigned order_;
  uint32_t memorySize_;
  Ppmd7Encoder encoder_;
  std::string out_;
};

// 7zAES: AES-256 CBC with the key derived from the password; the last block
// is padded with zeros (the unpack size tells the decoder where data ends).
class AesStage final : public CoderStage {
public:
  // `properties` are the coder's (cost, salt and IV); `key` the derived key.
  AesStage(ByteStage &next, const std::vector<uint8_t> &properties, const uint8_t *key, const uint8_t *iv);
  SzCoder Coder() const override { return {method::kAes, properties_, 1, taken_}; }
  void Finish() override;

private:
  void Encode(const uint8_t *data, size_t size) override;
  std::vector<uint8_t> properties_;
  core::AesCbcEncoder cipher_;
  std::vector<uint8_t> pending_;
};

} // namespace selvane::build
