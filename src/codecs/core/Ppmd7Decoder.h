// Symbol decoding of the 7z PPMd method: the PPMd variant H model driven by
// the 7z range decoder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/Ppmd7Model.h"
#include "codecs/core/Ppmd7RangeDecoder.h"

namespace selvane::core {

// Results of decoding one symbol besides the bytes 0..255.
constexpr int kPpmd7EndMark = -1;
constexpr int kPpmd7DataError = -2;

// Decodes up to `size` bytes into `out` and returns how many it produced.
// Stops early at a negative symbol, which goes to *endSymbol (0 otherwise):
// kPpmd7EndMark (an escape from the root) or kPpmd7DataError (the code lies
// outside every interval); after one the stream is over, and the model must
// be re-initialised before reuse. Stops too once `inputExhausted` became
// true: the symbol that found the input exhausted is dropped, since it was
// decoded from filler bytes.
size_t Ppmd7DecodeBlock(Ppmd7Model &model, Ppmd7RangeDecoder &rc, uint8_t *out, size_t size,
                        const bool &inputExhausted, int *endSymbol);

} // namespace selvane::core
