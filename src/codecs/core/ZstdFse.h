// Finite State Entropy tables of Zstandard: reading a normalised
// distribution from its forward bit stream and spreading it into a decoding
// table whose rows give a symbol and how to reach the next state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

constexpr unsigned kZstdFseMaxLog = 9;
constexpr unsigned kZstdFseMaxSymbols = 53;

struct FseRow {
  uint16_t nextBase;  // added to the bits read to form the next state
  uint8_t symbol;
  uint8_t nbBits;
};

struct FseDistribution {
  int16_t counts[kZstdFseMaxSymbols];  // -1: "less than one", one row
  unsigned symbolCount;
  unsigned accuracyLog;
};

// Reads a distribution of at most `maxSymbol` + 1 symbols and an accuracy
// log of at most `maxLog`; `*used` gets the whole bytes it took.
Status ReadFseDistribution(const uint8_t *src, size_t size, unsigned maxSymbol, unsigned maxLog,
                           FseDistribution *dist, size_t *used);

// Fills the 1 << accuracyLog rows of `table`.
void BuildFseTable(const FseDistribution &dist, FseRow *table);

} // namespace selvane::core
