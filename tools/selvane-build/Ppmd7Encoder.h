// A PPMd variant H encoder with the 7z range encoder, on the codec core's
// model: it writes PPMd folders and the streams the decoder tests read back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RangeEncoder.h"

namespace selvane::core {
class Ppmd7Model;
}

namespace selvane::build {

// One PPMd stream, encoded piece by piece.
class Ppmd7Encoder {
public:
  // Order 2..64 and the model's memory size as the decoder takes them;
  // throws std::runtime_error if the model cannot be had.
  Ppmd7Encoder(unsigned order, uint32_t memorySize);
  ~Ppmd7Encoder();
  // Encodes the bytes and appends the finished output to `out`.
  void Encode(const uint8_t *data, size_t size, std::string &out);
  // Ends the stream (optionally with the end mark) and appends the rest.
  void Finish(bool endMark, std::string &out);

private:
  void Drain(std::string &out);

  std::unique_ptr<core::Ppmd7Model> model_;
  std::vector<uint8_t> pending_;
  RangeEncoder rc_;
};

// The whole PPMd stream of `data` at once.
std::string Ppmd7Encode(const std::string &data, unsigned order, uint32_t memorySize, bool endMark = false);

} // namespace selvane::build
